/*
 * Names the fixed channels and looks up extra channels by key.
 */
#include "model/channel_table.h"

#include <cmath>

namespace tl {

// Row i must name the field that table_channel_value returns for case i; reordering one without
// the other mislabels stats.
std::array<std::string_view, CHANNEL_COUNT> const CHANNEL_TABLE {
    "lat",
    "lon",
    "ele",
    "speed",
    "distance",
    "calories",
    "steps",
    "hr",
    "cadence",
    "power",
    "temp",
    "grade",
    "gforce",
    "lean",
    "accel",
    "gyro",
    "heading",
    "lateralG",
    "longitudinalG",
    "rpm",
    "throttle",
    "brake",
    "gear",
    "lapIndex",
    "lapTime",
    "deltaToBest",
};

std::optional<double> extra_channel_value(Sample const& s, std::string_view key) { return s.extras.get(key); }

}
