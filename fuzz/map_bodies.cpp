// Whatever a tile server or the geocoder sends: the UTF-8 repair must give
// well-formed text that keeps every well-formed byte, and the answer built
// from it must be valid JSON; the image sniff must never read past the end.
#include "maps/reverse_geocode.h"
#include "maps/tile_providers.h"
#include "model/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<char const*>(data), size);
    (void)tl::is_tile_image(bytes);
    std::string text = tl::repair_utf8(bytes);
    if (!tl::is_valid_utf8(text))
        __builtin_trap();
    if (tl::is_valid_utf8(bytes) && text != bytes)
        __builtin_trap();
    auto answer = nlohmann::json::parse(tl::geocode_answer(false, text), nullptr, false);
    if (answer.is_discarded() || answer[1].get<std::string>() != text)
        __builtin_trap();
    return 0;
}
