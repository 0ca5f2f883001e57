#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tl {

// One layer file to place, its rectangle in fractions of the export frame.
struct Layer {
    std::string path;
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
};

// Each element as an object of the six keys or an array of the six values;
// the error is the JSON reader's detail ("missing field `x`", "invalid
// length 3, expected struct Layer with 6 elements").
std::expected<std::vector<Layer>, std::string> read_layers(nlohmann::json const& list);

struct JobRequest {
    std::vector<Layer> layers;
    std::string mode;
    std::string position;
    uint32_t exportWidth = 0;
    uint32_t exportHeight = 0;
    std::string sendId;
    std::optional<int64_t> recordFrame;
};

// The desktop form of job.txt; `id` names the job in its answer.
std::string job_text(std::string_view id, JobRequest const&);

// The `id` line of a job or result text, trimmed; empty when there is none.
std::string text_id(std::string_view text);

struct BridgeJobResult {
    bool ok = false;
    std::string message;
    std::optional<int64_t> frame;
};

// result.txt as the desktop reads it. `frame` is rounded half away from
// zero and saturates at the ends of the 64-bit range; not-a-number is 0.
BridgeJobResult parse_result(std::string_view text);
std::optional<int64_t> frame_from_text(std::string_view value);

nlohmann::ordered_json result_json(BridgeJobResult const&);

}
