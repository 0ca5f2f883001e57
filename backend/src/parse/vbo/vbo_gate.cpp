/*
 * Turns a lap-timing start line into a Gate by reading its numbers in both orders. start_line_gate
 * builds a latitude-first and a longitude-first gate. If only one of them lies on Earth, that one
 * is used. If both do, the midpoint of each is measured against the recorded rows, and the order
 * that lies on the track is kept.
 */
#include "parse/vbo/vbo_gate.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tl {

namespace {

bool on_earth(GeoPoint p) { return std::abs(p.lat) <= 90 && std::abs(p.lon) <= 180; }

bool on_earth(Gate const& g) { return on_earth(g.a) && on_earth(g.b); }

// Distance in metres on a local plane; enough to tell a gate on the track
// from one hundreds of kilometres away.
double plane_distance(GeoPoint a, GeoPoint b)
{
    constexpr double METRES_PER_DEGREE = 111'194.92664455873;
    double dlat = (a.lat - b.lat) * METRES_PER_DEGREE;
    // std::remainder folds the longitude difference into [-180, 180], so points on either side of
    // the antimeridian come out close; the cosine shrinks east-west degrees with latitude.
    double dlon = std::remainder(a.lon - b.lon, 360.0) * METRES_PER_DEGREE * std::cos(a.lat * std::numbers::pi / 180);
    return std::hypot(dlat, dlon);
}

double nearest_position(Gate const& gate, std::vector<Sample> const& rows)
{
    GeoPoint middle { (gate.a.lat + gate.b.lat) / 2, (gate.a.lon + gate.b.lon) / 2 };
    double best = std::numeric_limits<double>::infinity();
    for (auto const& row : rows) {
        // Rows without a position, or at exactly 0,0, are skipped. With none left the result stays
        // infinite, so that order counts as far, and the latitude-first reading is kept.
        if (row.lat && row.lon && !(*row.lat == 0 && *row.lon == 0))
            best = std::min(best, plane_distance(middle, { *row.lat, *row.lon }));
    }
    return best;
}

}

std::optional<Gate> start_line_gate(StartLine const& line, std::vector<Sample> const& rows)
{
    // Dividing by 60 turns minutes into degrees; dividing by -60 also turns west-positive
    // longitude into east-positive.
    Gate latitude_first { { line.n1 / 60, line.n2 / -60 }, { line.n3 / 60, line.n4 / -60 } };
    Gate longitude_first { { line.n2 / 60, line.n1 / -60 }, { line.n4 / 60, line.n3 / -60 } };
    if (!on_earth(latitude_first)) {
        if (on_earth(longitude_first))
            return longitude_first;
        return std::nullopt;
    }
    if (!on_earth(longitude_first))
        return latitude_first;
    constexpr double NEAR_TRACK_M = 1'000;
    if (nearest_position(latitude_first, rows) > NEAR_TRACK_M && nearest_position(longitude_first, rows) <= NEAR_TRACK_M)
        return longitude_first;
    return latitude_first;
}

}
