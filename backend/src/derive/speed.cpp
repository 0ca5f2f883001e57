/*
 * Fills missing speeds from the recorded distance. fix_points marks the samples where the position
 * or distance really advanced. For each sample lacking speed, derive_speed takes the distance
 * change between the nearest fix behind and the nearest fix ahead, each moved back to the first
 * sample of its time, and divides it by their time gap. Gaps between estimates are then filled
 * linearly, and each estimate is averaged with its immediate neighbours. Samples that already have
 * a speed are never changed.
 */
#include "derive/geo.h"
#include "derive/steps.h"

#include <algorithm>
#include <cmath>

namespace tl {

// A position held longer than STILL_TIME counts as a fix again, so a stationary track still yields
// fixes with zero distance change.
static constexpr double STILL_TIME = 3;
static constexpr double MAX_SPEED = 200;
static constexpr int32_t NONE = -1;

// Marks samples at which the position or the distance really advanced; a
// 10 Hz stream with 1 Hz fixes repeats each fix for nine samples.
static std::vector<char> fix_points(std::vector<Sample> const& samples, UnplacedFlags const& unplaced)
{
    size_t n = samples.size();
    std::vector<char> fix(n, 0);
    // The first sample is a fix unless it is unplaced.
    fix[0] = !is_unplaced(unplaced, 0);
    double anchor_t = samples[0].t;
    for (size_t i = 1; i < n; ++i) {
        Sample const& s = samples[i];
        Sample const& prev = samples[i - 1];
        bool moved;
        if (has_position(s)) {
            if (has_position(prev) && *prev.lat == *s.lat && *prev.lon == *s.lon) {
                moved = s.t - anchor_t > STILL_TIME;
            } else {
                anchor_t = s.t;
                moved = true;
            }
        } else {
            // Losing the position restarts the still timer, so a hold is measured from the last
            // change.
            anchor_t = s.t;
            moved = false;
        }
        if (is_unplaced(unplaced, i))
            fix[i] = 0;
        else if (moved || is_unplaced(unplaced, i - 1))
            fix[i] = 1;
        else if (prev.distance && s.distance)
            fix[i] = !(*prev.distance == *s.distance);
        else
            fix[i] = prev.distance.has_value() != s.distance.has_value();
    }
    return fix;
}

// The first sample with the same time as a given one (times are sorted),
// for indices asked in non-decreasing order: each run of equal times is
// walked once.
class FirstAtSameTime {
public:
    explicit FirstAtSameTime(std::vector<Sample> const& samples)
        : m_samples(samples)
    {
    }

    // A repeated index returns the cached answer. If the previous index had the same time key, its
    // first index is reused. Otherwise the scan goes back only to previous index + 1, since sorted
    // earlier samples have smaller keys. Times [0,1,1,1,2]: index 2 scans to 1, index 3 reuses 1,
    // index 4 returns 4.
    size_t operator()(size_t index)
    {
        if (m_known && m_index == index)
            return m_first;
        int64_t key = total_order_key(m_samples[index].t);
        size_t floor = 0;
        if (m_known && m_index < index) {
            if (total_order_key(m_samples[m_index].t) == key) {
                m_index = index;
                return m_first;
            }
            floor = m_index + 1;
        }
        size_t first = index;
        while (first > floor && total_order_key(m_samples[first - 1].t) == key)
            --first;
        m_known = true;
        m_index = index;
        m_first = first;
        return first;
    }

private:
    std::vector<Sample> const& m_samples;
    bool m_known = false;
    size_t m_index = 0;
    size_t m_first = 0;
};

void derive_speed(std::vector<Sample>& samples, UnplacedFlags const& unplaced)
{
    size_t n = samples.size();
    if (n < 2 || std::all_of(samples.begin(), samples.end(), [](Sample const& s) { return s.speed.has_value(); }))
        return;

    auto fix = fix_points(samples, unplaced);

    // The last sample that is not unplaced; samples whose forward neighbour lies beyond it get no
    // estimate.
    int32_t last_placed = NONE;
    for (size_t i = n; i-- > 0;) {
        if (!is_unplaced(unplaced, i)) {
            last_placed = static_cast<int32_t>(i);
            break;
        }
    }
    // The fixes around each sample only move forward: walk them with
    // pointers instead of tables.
    int32_t prev_fix = NONE; // last fix at or before max(i - 1, 0)
    size_t absorbed = 0;
    size_t next_fix = 0; // first fix at or after min(i + 1, n - 1), or n
    FirstAtSameTime start_of_a(samples), start_of_b(samples);
    // NaN: no estimate (every kept estimate is finite).
    std::vector<double> estimate(n, NAN);
    auto has_estimate = [&](size_t k) { return !std::isnan(estimate[k]); };
    for (size_t i = 0; i < n; ++i) {
        size_t behind = i == 0 ? 0 : i - 1;
        // prev_fix takes in samples only up to i-1 (or 0 for the first sample), so a sample is its
        // own left fix only at index 0.
        for (; absorbed <= behind; ++absorbed) {
            if (fix[absorbed])
                prev_fix = static_cast<int32_t>(absorbed);
        }
        size_t ahead = std::min(i + 1, n - 1);
        // next_fix never moves backward; together the two pointers keep the walk linear in n.
        next_fix = std::max(next_fix, ahead);
        while (next_fix < n && !fix[next_fix])
            ++next_fix;
        if (samples[i].speed)
            continue;
        bool past_placed = last_placed == NONE || static_cast<int32_t>(ahead) > last_placed;
        if (prev_fix == NONE || past_placed)
            continue;
        // With no fix ahead, the last placed sample serves as the right end.
        size_t b = next_fix < n ? next_fix : static_cast<size_t>(last_placed);
        // Both ends move back to the first sample of their time, so repeated timestamps measure
        // from where that time began.
        Sample const& sa = samples[start_of_a(static_cast<size_t>(prev_fix))];
        Sample const& sb = samples[start_of_b(b)];
        if (!sa.distance || !sb.distance)
            continue;
        double dt = sb.t - sa.t;
        // This also rejects NaN; equal times would divide by zero.
        if (!(dt > 0))
            continue;
        double v = (*sb.distance - *sa.distance) / dt;
        // Negative or implausibly fast results are dropped: a distance change of 100 over 0.4
        // gives 250, which is above MAX_SPEED.
        if (std::isfinite(v) && v >= 0 && v < MAX_SPEED)
            estimate[i] = v;
    }

    // Fill gaps bounded by estimates on both sides.
    size_t i = 0;
    while (i < n) {
        if (has_estimate(i) || samples[i].speed) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < n && !has_estimate(i) && !samples[i].speed)
            ++i;
        // A gap that runs to the last sample has no right bound and stays empty.
        if (i == n)
            break;
        // A gap at the start, or one bordered by a sample with its own speed rather than an
        // estimate, also stays empty.
        if (start == 0 || !has_estimate(i) || !has_estimate(start - 1))
            continue;
        double left = estimate[start - 1], right = estimate[i];
        double m = static_cast<double>(i - start);
        for (size_t k = start; k < i; ++k) {
            // Values are spaced evenly between the bounds: with left 2 and right 5, two missing
            // samples get 3 and 4.
            estimate[k] = left + static_cast<double>(k - start + 1) * (right - left) / (m + 1);
        }
    }

    for (size_t j = 0; j < n; ++j) {
        if (samples[j].speed || !has_estimate(j))
            continue;
        double sum = 0;
        int count = 0;
        // Averages whichever of j-1, j and j+1 have estimates; count is at least 1 because j has
        // one. Writes go to samples, not estimate, so every average uses the unsmoothed values:
        // estimates 3 and 6 with NaN give 4.5 at the 6.
        for (size_t k = j == 0 ? 0 : j - 1; k <= std::min(j + 1, n - 1); ++k) {
            if (has_estimate(k)) {
                sum += estimate[k];
                ++count;
            }
        }
        samples[j].speed = sum / count;
    }
}

}
