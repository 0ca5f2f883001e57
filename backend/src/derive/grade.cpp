#include "derive/geo.h"
#include "derive/steps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tl {

static constexpr double GRADE_WINDOW = 10;
static constexpr double GRADE_MIN_RUN = 5;
static constexpr double GRADE_MIN_DISTANCE = 0.1;
static constexpr double GRADE_MIN_SPEED = 0.2;

// Five median time steps: a neighbour further away than this is across a
// recording gap and does not smooth the elevation.
static double gap_threshold(std::vector<Sample> const& samples)
{
    std::vector<double> steps;
    steps.reserve(samples.size());
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        double step = samples[i + 1].t - samples[i].t;
        if (step > 0)
            steps.push_back(step);
    }
    if (steps.empty())
        return std::numeric_limits<double>::infinity();
    auto mid = steps.begin() + static_cast<ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), mid, steps.end());
    return 5 * *mid;
}

static std::vector<std::optional<double>> smoothed_elevation(std::vector<Sample> const& samples)
{
    size_t n = samples.size();
    double threshold = gap_threshold(samples);
    std::vector<std::optional<double>> se(n);
    for (size_t i = 0; i < n; ++i) {
        size_t lo = i == 0 ? 0 : i - 1;
        size_t hi = std::min(i + 1, n - 1);
        for (size_t k = lo; k <= hi; ++k) {
            if (std::abs(samples[k].t - samples[i].t) > threshold) {
                lo = hi = i;
                break;
            }
        }
        double sum = 0;
        int count = 0;
        for (size_t k = lo; k <= hi; ++k) {
            if (samples[k].ele) {
                sum += *samples[k].ele;
                ++count;
            }
        }
        if (count)
            se[i] = sum / count;
    }
    return se;
}

// First index in [lo, hi) at which `pred` holds, for a predicate that is false
// then true over a non-decreasing run; hi when it never holds.
template<typename Pred>
static size_t first_where(size_t lo, size_t hi, Pred pred)
{
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void derive_grade(std::vector<Sample>& samples, UnplacedFlags const& unplaced)
{
    size_t n = samples.size();
    if (n < 2 || std::none_of(samples.begin(), samples.end(), [](Sample const& s) { return s.ele.has_value(); }))
        return;

    auto se = smoothed_elevation(samples);

    std::vector<size_t> placed;
    std::vector<double> dist;
    placed.reserve(n);
    dist.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (samples[i].distance && !is_unplaced(unplaced, i)) {
            placed.push_back(i);
            dist.push_back(*samples[i].distance);
        }
    }
    if (placed.empty())
        return;

    // The searches assume distance never goes down. A logger whose distance
    // restarts (each lap, say) is searched one non-decreasing run at a time,
    // so a baseline is never taken across a restart.
    std::vector<size_t> run_start(dist.size()), run_end(dist.size());
    for (size_t k = 0; k < dist.size();) {
        size_t end = k + 1;
        while (end < dist.size() && dist[end] >= dist[end - 1])
            ++end;
        for (size_t m = k; m < end; ++m) {
            run_start[m] = k;
            run_end[m] = end;
        }
        k = end;
    }

    for (size_t k = 0; k < placed.size(); ++k) {
        Sample& s = samples[placed[k]];
        if (!se[placed[k]])
            continue;
        size_t first = run_start[k], end = run_end[k];
        size_t x = first_where(first, k + 1, [&](size_t m) { return dist[k] - dist[m] < GRADE_WINDOW; });
        size_t j = x == first ? first : x - 1;
        double run = dist[k] - dist[j];
        if (run < GRADE_MIN_RUN) {
            size_t y = first_where(k, end, [&](size_t m) { return dist[m] - dist[k] >= GRADE_WINDOW; });
            j = std::min(y, end - 1);
            run = dist[j] - dist[k];
        }
        Sample const& other = samples[placed[j]];
        if (!se[placed[j]])
            continue;
        double rise = j < k ? *se[placed[k]] - *se[placed[j]] : *se[placed[j]] - *se[placed[k]];
        double straight = has_position(s) && has_position(other)
            ? haversine_m(*s.lat, *s.lon, *other.lat, *other.lon)
            : run;
        bool slow = s.speed && *s.speed < GRADE_MIN_SPEED;
        if (run > GRADE_MIN_DISTANCE && straight >= 0.5 * run && !slow)
            s.grade = std::clamp(100 * rise / run, -100.0, 100.0);
    }
}

}
