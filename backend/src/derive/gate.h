#pragma once

#include "derive/geo.h"
#include "model/track.h"

#include <optional>
#include <vector>

namespace tl {

struct PlanePoint {
    double x;
    double y;
    double t;
};

// Positioned samples on the plane around the origin, in time order; a
// repeated position is taken again only once more than 3 s have passed.
std::vector<PlanePoint> project_points(std::vector<Sample> const&, LocalPlane const&);

// A start/finish line where the track first returns to a place it left:
// 20 m across the direction of travel, `a` on the left.
std::optional<Gate> auto_gate(std::vector<Sample> const&);

enum class CrossingDirection { Either, ForwardOnly };

// Times at which the track crosses the gate, after jitter and short
// excursions are merged away. ForwardOnly counts only crossings with `b` on
// the left of the direction of travel (a line the user drew).
std::vector<double> gate_crossings(std::vector<Sample> const&, Gate const&, CrossingDirection);

}
