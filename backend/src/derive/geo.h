#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace tl {

inline constexpr double EARTH_DIAMETER_M = 12'742'000.0;
inline constexpr double METRES_PER_DEGREE = 111'194.92664455873;
inline constexpr double STANDARD_GRAVITY = 9.80665;
inline constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// Key whose signed order is the IEEE 754 total order of doubles
// (-NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN).
inline int64_t total_order_key(double value)
{
    auto bits = std::bit_cast<int64_t>(value);
    return bits ^ static_cast<int64_t>(static_cast<uint64_t>(bits >> 63) >> 1);
}

inline bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// Great-circle distance in metres; degrees in.
inline double haversine_m(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double rad = 1.0 / DEGREES_PER_RADIAN;
    double phi1 = lat1 * rad, phi2 = lat2 * rad;
    double dphi = (lat2 - lat1) * rad, dlambda = (lon2 - lon1) * rad;
    double s1 = std::sin(dphi / 2), s2 = std::sin(dlambda / 2);
    double a = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
    return EARTH_DIAMETER_M * std::asin(std::sqrt(a));
}

// Metres east (x) and north (y) of an origin, on a plane tangent there.
struct LocalPlane {
    double lat0;
    double lon0;
    double metres_per_lon;

    LocalPlane(double lat, double lon)
        : lat0(lat)
        , lon0(lon)
        , metres_per_lon(std::cos(lat / DEGREES_PER_RADIAN) * METRES_PER_DEGREE)
    {
    }

    double x(double lon) const { return (lon - lon0) * metres_per_lon; }
    double y(double lat) const { return (lat - lat0) * METRES_PER_DEGREE; }
    double lat(double y) const { return lat0 + y / METRES_PER_DEGREE; }
    double lon(double x) const { return lon0 + x / metres_per_lon; }
};

}
