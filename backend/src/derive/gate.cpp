/*
 * Finds and uses start/finish lines on a local east/north plane in metres. PointStream turns
 * samples into plane points on demand. auto_gate therefore reads only as far as the first return
 * to a place the track left, using a hash grid of 15 m cells to find it, and gate_crossings needs
 * only consecutive pairs. Crossings are split by their side of travel, thinned by CrossingList as
 * they arrive and filtered by excursion size in merge_crossings.
 */
#include "derive/gate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace tl {

static constexpr double GRID_CELL = 15;
static constexpr double LOOP_AWAY = 50;
static constexpr double LOOP_MIN_TIME = 30;
static constexpr double LOOP_CLOSE = 15;
static constexpr double DIRECTION_SPAN = 2;
static constexpr double GATE_HALF_LENGTH = 10;
static constexpr double CROSSING_AWAY = 50;
static constexpr double CROSSING_MIN_TIME = 5;
static constexpr double STILL_TIME = 3;

namespace {

    // project_points one point at a time: the gate search usually needs only
    // the first lap, and crossings only consecutive pairs.
    class PointStream {
    public:
        // The stream keeps a reference to the samples and a pointer to the last one emitted, so
        // the vector must outlive it and stay unchanged meanwhile.
        PointStream(std::vector<Sample> const& samples, LocalPlane const& plane)
            : m_samples(samples)
            , m_plane(plane)
        {
        }

        std::optional<PlanePoint> next()
        {
            while (m_index < m_samples.size()) {
                Sample const& s = m_samples[m_index++];
                if (!s.lat || !s.lon)
                    continue;
                if (m_last) {
                    // A point with NaN coordinates never compares equal, so it is never skipped as
                    // a repeat.
                    bool same = *s.lat == *m_last->lat && *s.lon == *m_last->lon;
                    if (same && !(s.t - m_last->t > STILL_TIME))
                        continue;
                }
                m_last = &s;
                return PlanePoint { m_plane.x(*s.lon), m_plane.y(*s.lat), s.t };
            }
            return std::nullopt;
        }

    private:
        std::vector<Sample> const& m_samples;
        LocalPlane m_plane;
        size_t m_index = 0;
        Sample const* m_last = nullptr;
    };

}

std::vector<PlanePoint> project_points(std::vector<Sample> const& samples, LocalPlane const& plane)
{
    std::vector<PlanePoint> points;
    PointStream stream(samples, plane);
    while (auto p = stream.next())
        points.push_back(*p);
    return points;
}

static double length(double x, double y) { return std::sqrt(x * x + y * y); }

static double distance(PlanePoint const& a, PlanePoint const& b) { return length(a.x - b.x, a.y - b.y); }

static int32_t grid_coordinate(double metres)
{
    double cell = std::floor(metres / GRID_CELL);
    // A NaN coordinate falls in cell 0, and cells beyond the int32 range clamp to its ends, so the
    // cast below never overflows.
    if (std::isnan(cell))
        return 0;
    if (cell >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (cell <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(cell);
}

static uint64_t grid_key(int64_t x, int64_t y)
{
    // x fills the high 32 bits and y the low 32 bits, each as its two's-complement pattern, so
    // negative cells get distinct keys: (-1, 2) and (1, 2) differ in the top half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

std::optional<Gate> auto_gate(std::vector<Sample> const& samples)
{
    auto origin = std::find_if(samples.begin(), samples.end(), [](Sample const& s) { return s.lat && s.lon; });
    if (origin == samples.end())
        return std::nullopt;
    LocalPlane plane(*origin->lat, *origin->lon);
    PointStream stream(samples, plane);
    std::vector<PlanePoint> points;
    auto have = [&](size_t k) {
        while (k >= points.size()) {
            auto p = stream.next();
            if (!p)
                return false;
            points.push_back(*p);
        }
        return true;
    };

    // Points join the grid only once the track has left them (50 m, 30 s),
    // so the grid never matches the stretch the track is still on.
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    size_t inserted = 0;
    bool far = false;
    std::optional<size_t> closure;
    for (size_t j = 0; have(j) && !closure; ++j) {
        // far latches: once any point is 50 m from the next candidate for insertion, it stays set
        // until that candidate goes in.
        if (!far)
            far = distance(points[j], points[inserted]) >= LOOP_AWAY;
        while (inserted < j) {
            // Candidates go in strictly in order. The first one that has not been both left by 50
            // m and passed by 30 s relative to point j stops insertion for this j.
            if (!far || points[j].t - points[inserted].t < LOOP_MIN_TIME)
                break;
            auto const& p = points[inserted];
            grid[grid_key(grid_coordinate(p.x), grid_coordinate(p.y))].push_back(static_cast<uint32_t>(inserted));
            ++inserted;
            far = false;
            // For the next candidate, far is recomputed from the points already read after it,
            // since the track may have left it while the previous candidate waited.
            for (size_t k = j; k > inserted; --k) {
                if (distance(points[k], points[inserted]) >= LOOP_AWAY) {
                    far = true;
                    break;
                }
            }
        }
        int64_t cx = grid_coordinate(points[j].x), cy = grid_coordinate(points[j].y);
        // Cells are as wide as the 15 m closing distance, so the 3 by 3 block around j's cell
        // holds every grid point that could be close enough.
        for (int64_t dx = -1; dx <= 1 && !closure; ++dx) {
            for (int64_t dy = -1; dy <= 1 && !closure; ++dy) {
                int64_t gx = cx + dx, gy = cy + dy;
                if (gx < std::numeric_limits<int32_t>::min() || gx > std::numeric_limits<int32_t>::max()
                    || gy < std::numeric_limits<int32_t>::min() || gy > std::numeric_limits<int32_t>::max())
                    continue;
                auto cell = grid.find(grid_key(gx, gy));
                if (cell == grid.end())
                    continue;
                for (uint32_t k : cell->second) {
                    if (distance(points[k], points[j]) <= LOOP_CLOSE) {
                        closure = j;
                        break;
                    }
                }
            }
        }
    }
    if (!closure)
        return std::nullopt;

    size_t j = *closure;
    PlanePoint const at = points[j];
    PlanePoint back = at, forward = at;
    // back is the nearest earlier point at least 2 m from the closure, and forward is the nearest
    // later one. Either stays at the closure when none is found, and if both stay there the span
    // is zero and there is no gate.
    for (size_t k = j; k-- > 0;) {
        if (distance(points[k], at) >= DIRECTION_SPAN) {
            back = points[k];
            break;
        }
    }
    for (size_t k = j + 1; have(k); ++k) {
        if (distance(points[k], points[j]) >= DIRECTION_SPAN) {
            forward = points[k];
            break;
        }
    }
    double dx = forward.x - back.x, dy = forward.y - back.y;
    double span = length(dx, dy);
    if (span == 0)
        return std::nullopt;
    double ux = dx / span, uy = dy / span;
    // (-uy, ux) is the travel direction turned a quarter to the left in east/north axes.
    // Travelling due east, a lies 10 m north of the closure and b 10 m south.
    double left_x = -uy * GATE_HALF_LENGTH, left_y = ux * GATE_HALF_LENGTH;
    GeoPoint a { plane.lat(at.y + left_y), plane.lon(at.x + left_x) };
    GeoPoint b { plane.lat(at.y - left_y), plane.lon(at.x - left_x) };
    return Gate { a, b };
}

namespace {

    struct Crossing {
        double t;
        double far;
    };

    struct CrossingList {
        std::vector<Crossing> crossings;
        double far = 0;
        double max_speed = 0;

        // The first crossing is always kept. A later one is kept only when the track got 50 m from
        // the gate centre since the last crossing and at least 5 s have passed. Otherwise, while
        // only the first exists, its time moves to this crossing, and any other crossing is
        // dropped. In every case the excursion measure restarts.
        void add(double tc, double speed)
        {
            max_speed = std::max(max_speed, speed);
            if (crossings.empty())
                crossings.push_back({ tc, far });
            else if (far >= CROSSING_AWAY && tc - crossings.back().t >= CROSSING_MIN_TIME)
                crossings.push_back({ tc, far });
            else if (crossings.size() == 1)
                crossings.front().t = tc;
            far = 0;
        }
    };

    // Keeps the crossings after which the track went well away from the line:
    // one third of a high quantile of those excursions is the bar.
    std::vector<double> merge_crossings(std::vector<Crossing> const& crossings)
    {
        std::vector<double> times;
        if (crossings.empty())
            return times;
        times.push_back(crossings.front().t);
        if (crossings.size() < 2)
            return times;
        std::vector<double> fars;
        for (size_t i = 1; i < crossings.size(); ++i)
            fars.push_back(crossings[i].far);
        std::sort(fars.begin(), fars.end(), [](double a, double b) { return total_less(b, a); });
        // fars are the excursions before each crossing after the first, largest first. With 9
        // crossings the bar is a third of fars[2], so excursions of 90, 80, 60 and smaller give a
        // bar of 20.
        double threshold = fars[(crossings.size() - 1) / 4] / 3;
        double running = 0;
        for (size_t i = 1; i < crossings.size(); ++i) {
            // running keeps the largest excursion since the last kept crossing, so a stretch of
            // small ones is judged by its largest.
            running = std::max(running, crossings[i].far);
            if (running >= threshold) {
                times.push_back(crossings[i].t);
                running = 0;
            }
        }
        return times;
    }

}

std::vector<double> gate_crossings(std::vector<Sample> const& samples, Gate const& gate, CrossingDirection direction)
{
    LocalPlane plane((gate.a.lat + gate.b.lat) / 2, (gate.a.lon + gate.b.lon) / 2);
    double ax = plane.x(gate.a.lon), ay = plane.y(gate.a.lat);
    double gx = plane.x(gate.b.lon) - ax, gy = plane.y(gate.b.lat) - ay;
    PointStream stream(samples, plane);

    CrossingList forward, backward;
    auto previous = stream.next();
    while (auto next = stream.next()) {
        PlanePoint const p1 = *previous;
        PlanePoint const p2 = *next;
        previous = next;
        // The plane is centred on the gate midpoint, so a step's excursion is the nearer
        // endpoint's distance from it. fmin ignores a single NaN.
        double m = std::fmin(length(p1.x, p1.y), length(p2.x, p2.y));
        if (!std::isnan(m)) {
            forward.far = std::max(forward.far, m);
            backward.far = std::max(backward.far, m);
        }
        double dx = p2.x - p1.x, dy = p2.y - p1.y;
        // denom is the cross product of the step and the gate. Zero means they are parallel, and
        // its sign tells on which side of travel b lies.
        double denom = gy * dx - gx * dy;
        if (denom == 0)
            continue;
        double u = (gy * (ax - p1.x) - gx * (ay - p1.y)) / denom;
        double v = ((ax - p1.x) * dy - (ay - p1.y) * dx) / denom;
        // u places the crossing along the step and v along the gate. u is half-open, so a crossing
        // exactly at a shared point counts for one step only.
        if (!(u >= 0 && u < 1 && v >= 0 && v <= 1))
            continue;
        double tc = p1.t + u * (p2.t - p1.t);
        double speed = length(dx, dy) / (p2.t - p1.t);
        (denom > 0 ? forward : backward).add(tc, speed);
    }

    // With Either, the direction with more crossings wins. A tie goes to the higher top crossing
    // speed, and to backward when those speeds are equal.
    CrossingList const* used;
    if (direction == CrossingDirection::ForwardOnly)
        used = &forward;
    else if (forward.crossings.size() != backward.crossings.size())
        used = forward.crossings.size() > backward.crossings.size() ? &forward : &backward;
    else
        used = forward.max_speed > backward.max_speed ? &forward : &backward;
    return merge_crossings(used->crossings);
}

}
