// Feeds arbitrary JSON to the command argument readers and arbitrary header
// values to the header decoders: every outcome must be a value or a message.
#include "dispatch/arguments.h"
#include "dispatch/raw_body.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);

    tl::Payload const payload = nlohmann::json::parse(text, nullptr, false);
    if (!std::get<nlohmann::json>(payload).is_discarded()) {
        tl::Arguments args("probe", payload);
        std::string_view keys[] = { "path", "z", "on", "gate", "layers", "recordFrame", "" };
        for (auto key : keys) {
            (void)args.string(key);
            (void)args.optional_string(key);
            (void)args.u32(key);
            (void)args.i64_or_null(key);
            (void)args.number(key);
            (void)args.optional_number(key);
            (void)args.boolean(key);
            (void)args.value(key);
            (void)args.gate(key);
            (void)args.layer_list(key);
        }
    }

    tl::RawBodyRequest request { {}, { { "path", std::string(text) } } };
    (void)tl::required_header(request, "path");
    (void)tl::number_header(request, "path");
    (void)tl::url_decode_header(text);
    return 0;
}
