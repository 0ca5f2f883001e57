// The gate argument from arbitrary JSON text: both readers must agree, never
// crash, and a gate that reads must survive the Track JSON writer.
#include "model/gate_json.h"
#include "model/strict_json.h"
#include "model/track_json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto strict = tl::read_gate_text(text);
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        if (strict)
            __builtin_trap();
        return 0;
    }
    auto loose = tl::read_gate(&parsed);
    // Refusing repeats may only refuse more, never read a different gate.
    if (strict && (!loose || *strict != *loose))
        __builtin_trap();
    if (loose && *loose) {
        tl::Track track;
        track.startFinish = **loose;
        auto json = nlohmann::json::parse(tl::track_to_json(track), nullptr, false);
        if (json.is_discarded())
            __builtin_trap();
    }
    return 0;
}
