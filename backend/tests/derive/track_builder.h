#pragma once

#include "derive/geo.h"
#include "model/track.h"

#include <cmath>
#include <numbers>

namespace test {

inline constexpr double LAT0 = 45.0;
inline constexpr double LON0 = 7.0;

// Position `east`, `north` metres from (LAT0, LON0).
inline void place(tl::Sample& s, double east, double north)
{
    tl::LocalPlane plane(LAT0, LON0);
    s.lat = plane.lat(north);
    s.lon = plane.lon(east);
}

// Laps of a circle that starts at the origin heading east and turns left.
inline tl::Track circle(int laps, double radius, double speed, double hz)
{
    tl::Track track;
    track.source = tl::TrackSource::Csv;
    double period = 2 * std::numbers::pi * radius / speed;
    int count = static_cast<int>(std::lround(laps * period * hz));
    for (int i = 0; i <= count; ++i) {
        tl::Sample s;
        s.t = i / hz;
        double angle = speed * s.t / radius;
        place(s, radius * std::sin(angle), radius * (1 - std::cos(angle)));
        track.samples.push_back(s);
    }
    return track;
}

inline tl::Sample at(double t)
{
    tl::Sample s;
    s.t = t;
    return s;
}

}
