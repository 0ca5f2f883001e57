// FIT reader and decoder on arbitrary bytes: every message decoded, and the
// whole reader, must end in a value or an error, never a crash.

#include "parse/fit/fit_chain.h"
#include "parse/readers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::span<uint8_t const> bytes(data, size);
    if (auto decoded = tl::fit::decode_chain(bytes)) {
        for (auto const& message : decoded->messages)
            for (auto const& field : message.fields)
                (void)tl::fit::numeric_value(field.value);
    }
    (void)tl::parse_fit("fuzz.fit", std::string_view(reinterpret_cast<char const*>(data), size));
    return 0;
}
