// The bridge's files from arbitrary bytes: the heartbeat and result readers
// never crash, their answers serialise, and a layer list that reads always
// writes a job whose lines keep their structure.
#include "resolve/heartbeat.h"
#include "resolve/job_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto status = tl::parse_heartbeat(text, 1'700'000'000);
    if (status.running && (!status.ageSecs || *status.ageSecs < -3 || *status.ageSecs > 6))
        __builtin_trap();
    (void)tl::status_json(status).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)tl::result_json(tl::parse_result(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)tl::text_id(text);

    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array())
        return 0;
    auto layers = tl::read_layers(json);
    if (!layers)
        return 0;
    tl::JobRequest job;
    job.layers = std::move(*layers);
    std::string written = tl::job_text("1", job);
    size_t lines = 0;
    for (char c : written) {
        lines += c == '\n';
        if (c == '\r')
            __builtin_trap();
    }
    if (lines != 6 + job.layers.size())
        __builtin_trap();
    return 0;
}
