// Feeds arbitrary bytes to the library file check and to the name of an
// item: what the check accepts must be an object the JSON reader reads, its
// compacted text the same value, and every identifier a plain file stem.
#include "library/library_json.h"
#include "library/sanitize_id.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);

    auto stem = tl::sanitize_id(text);
    if (stem.find('/') != std::string::npos || stem.find('\0') != std::string::npos)
        std::abort();

    if (!tl::is_library_object_text(text))
        return 0;
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object() || tl::json_nesting(value) > tl::max_library_nesting)
        std::abort();
    std::string compact(text);
    tl::compact_json_text(compact);
    if (nlohmann::json::parse(compact, nullptr, false) != value)
        std::abort();
    (void)tl::library_json_text(value, tl::JsonLayout::Pretty);
    return 0;
}
