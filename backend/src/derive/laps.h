#pragma once

#include "model/track.h"

#include <optional>
#include <vector>

namespace tl {

// Laps between consecutive crossings, with an out-lap before the first and
// an in-lap after the last when the recording extends past them.
std::vector<Lap> laps_from_crossings(double t0, double tN, std::vector<double> const& crossings);

// The recorded distance at time tau, interpolated in time between samples.
std::optional<double> distance_at(std::vector<Sample> const&, double tau);

std::optional<double> lap_distance(std::vector<Sample> const&, double start, double end);

struct LapIndexLaps {
    std::vector<Lap> laps;
    bool has_complete = false;
};

// Laps from the runs of equal lapIndex the reader stored in the samples.
LapIndexLaps lap_index_laps(std::vector<Sample> const&, TrackSource);

}
