#pragma once

// Extension values of track points (heart rate, cadence, temperature, power,
// speed) found by a text scan, whatever namespace prefix a writer used.

#include <optional>
#include <string_view>
#include <vector>

namespace tl::gpx {

struct TrkptExtras {
    std::optional<double> hr;
    std::optional<double> cadence;
    std::optional<double> temperature;
    std::optional<double> power;
    std::optional<double> speed;
};

// One entry per "<trkpt" in the text, in order.
std::vector<TrkptExtras> scan_trkpt_extensions(std::string_view text);

std::optional<double> find_extension_value(std::string_view block, std::string_view local_name);

}
