#pragma once

#include "model/track.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tl {

// The sample channels that availableFields and stats consider, in their fixed
// order (which differs from the Sample's field order: gforce and lean come
// before accel and gyro).
inline constexpr size_t CHANNEL_COUNT = 26;
extern std::array<std::string_view, CHANNEL_COUNT> const CHANNEL_TABLE;

namespace detail {
    inline std::optional<double> magnitude(std::optional<Vec3> const& v)
    {
        if (!v)
            return std::nullopt;
        auto [x, y, z] = *v;
        return std::sqrt(x * x + y * y + z * z);
    }
}

// The value of CHANNEL_TABLE row `row` for one sample; accel and gyro give
// their magnitude, lapIndex its number as a float.
inline std::optional<double> table_channel_value(Sample const& s, size_t row)
{
    switch (row) {
    case 0:
        return s.lat;
    case 1:
        return s.lon;
    case 2:
        return s.ele;
    case 3:
        return s.speed;
    case 4:
        return s.distance;
    case 5:
        return s.calories;
    case 6:
        return s.steps;
    case 7:
        return s.hr;
    case 8:
        return s.cadence;
    case 9:
        return s.power;
    case 10:
        return s.temp;
    case 11:
        return s.grade;
    case 12:
        return s.gforce;
    case 13:
        return s.lean;
    case 14:
        return detail::magnitude(s.accel);
    case 15:
        return detail::magnitude(s.gyro);
    case 16:
        return s.heading;
    case 17:
        return s.lateralG;
    case 18:
        return s.longitudinalG;
    case 19:
        return s.rpm;
    case 20:
        return s.throttle;
    case 21:
        return s.brake;
    case 22:
        return s.gear;
    case 23:
        if (s.lapIndex)
            return static_cast<double>(*s.lapIndex);
        return std::nullopt;
    case 24:
        return s.lapTime;
    case 25:
        return s.deltaToBest;
    }
    return std::nullopt;
}

std::optional<double> extra_channel_value(Sample const&, std::string_view key);

}
