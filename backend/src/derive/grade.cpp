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

// Mean elevation of a sample and its neighbours, or just its own when a
// neighbour is across a gap in time.
class SmoothedElevation {
public:
    explicit SmoothedElevation(std::vector<Sample> const& samples)
        : m_samples(samples)
        , m_threshold(gap_threshold(samples))
    {
    }

    std::optional<double> at(size_t i) const
    {
        size_t n = m_samples.size();
        size_t lo = i == 0 ? 0 : i - 1;
        size_t hi = std::min(i + 1, n - 1);
        for (size_t k = lo; k <= hi; ++k) {
            if (std::abs(m_samples[k].t - m_samples[i].t) > m_threshold) {
                lo = hi = i;
                break;
            }
        }
        double sum = 0;
        int count = 0;
        for (size_t k = lo; k <= hi; ++k) {
            if (m_samples[k].ele) {
                sum += *m_samples[k].ele;
                ++count;
            }
        }
        if (!count)
            return std::nullopt;
        return sum / count;
    }

private:
    std::vector<Sample> const& m_samples;
    double m_threshold;
};

// Grade at placed sample k from the baseline j behind it, or, when that is
// too short, from the one at `ahead` (clipped to the run).
static void set_grade(std::vector<Sample>& samples, SmoothedElevation const& elevation,
    std::vector<uint32_t> const& placed, std::vector<double> const& dist, size_t k, size_t j, size_t ahead, size_t end)
{
    auto se_k = elevation.at(placed[k]);
    if (!se_k)
        return;
    double run = dist[k] - dist[j];
    if (run < GRADE_MIN_RUN) {
        j = std::min(ahead, end - 1);
        run = dist[j] - dist[k];
    }
    auto se_j = elevation.at(placed[j]);
    if (!se_j)
        return;
    Sample& s = samples[placed[k]];
    Sample const& other = samples[placed[j]];
    double rise = j < k ? *se_k - *se_j : *se_j - *se_k;
    double straight
        = has_position(s) && has_position(other) ? haversine_m(*s.lat, *s.lon, *other.lat, *other.lon) : run;
    bool slow = s.speed && *s.speed < GRADE_MIN_SPEED;
    if (run > GRADE_MIN_DISTANCE && straight >= 0.5 * run && !slow)
        s.grade = std::clamp(100 * rise / run, -100.0, 100.0);
}

void derive_grade(std::vector<Sample>& samples, UnplacedFlags const& unplaced)
{
    size_t n = samples.size();
    if (n < 2 || std::none_of(samples.begin(), samples.end(), [](Sample const& s) { return s.ele.has_value(); }))
        return;

    SmoothedElevation elevation(samples);

    std::vector<uint32_t> placed;
    std::vector<double> dist;
    placed.reserve(n);
    dist.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (samples[i].distance && !is_unplaced(unplaced, i)) {
            placed.push_back(static_cast<uint32_t>(i));
            dist.push_back(*samples[i].distance);
        }
    }
    if (placed.empty())
        return;

    // Within a run of non-decreasing distance the baselines only move
    // forward, so two pointers find them. A logger whose distance restarts
    // (each lap, say) is handled one run at a time: a baseline is never taken
    // across a restart.
    size_t m = dist.size();
    size_t first = 0;
    while (first < m) {
        size_t end = first + 1;
        while (end < m && dist[end] >= dist[end - 1])
            ++end;
        size_t x = first, y = first;
        for (size_t k = first; k < end; ++k) {
            // x: the first index in [first, k] less than the window behind k.
            while (x < k && !(dist[k] - dist[x] < GRADE_WINDOW))
                ++x;
            // y: the first index from k on at least the window ahead, or end.
            if (y < k)
                y = k;
            while (y < end && !(dist[y] - dist[k] >= GRADE_WINDOW))
                ++y;
            set_grade(samples, elevation, placed, dist, k, x == first ? first : x - 1, y, end);
        }
        first = end;
    }
}

}
