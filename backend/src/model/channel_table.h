#pragma once

#include "model/track.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tl {

// The sample channels that availableFields and stats consider, in their fixed
// order (which differs from the Sample's field order: gforce and lean come
// before accel and gyro).
inline constexpr size_t CHANNEL_COUNT = 26;
extern std::array<std::string_view, CHANNEL_COUNT> const CHANNEL_TABLE;

// The value of CHANNEL_TABLE row `row` for one sample; accel and gyro give
// their magnitude, lapIndex its number as a float.
std::optional<double> table_channel_value(Sample const&, size_t row);

std::optional<double> extra_channel_value(Sample const&, std::string_view key);

}
