#include "derive/geo.h"
#include "derive/steps.h"

#include <algorithm>
#include <cmath>

namespace tl {

static constexpr double STILL_TIME = 3;
static constexpr double MAX_SPEED = 200;
static constexpr ptrdiff_t NONE = -1;

// Marks samples at which the position or the distance really advanced; a
// 10 Hz stream with 1 Hz fixes repeats each fix for nine samples.
static std::vector<char> fix_points(std::vector<Sample> const& samples, UnplacedFlags const& unplaced)
{
    size_t n = samples.size();
    std::vector<char> fix(n, 0);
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

// First index whose t is at or after t[i] in total order; times are sorted.
static size_t first_at_time(std::vector<Sample> const& samples, size_t i)
{
    int64_t key = total_order_key(samples[i].t);
    auto it = std::partition_point(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(i),
        [key](Sample const& s) { return total_order_key(s.t) < key; });
    return static_cast<size_t>(it - samples.begin());
}

void derive_speed(std::vector<Sample>& samples, UnplacedFlags const& unplaced)
{
    size_t n = samples.size();
    if (n < 2 || std::all_of(samples.begin(), samples.end(), [](Sample const& s) { return s.speed.has_value(); }))
        return;

    auto fix = fix_points(samples, unplaced);

    ptrdiff_t last_placed = NONE;
    for (size_t i = n; i-- > 0;) {
        if (!is_unplaced(unplaced, i)) {
            last_placed = static_cast<ptrdiff_t>(i);
            break;
        }
    }
    std::vector<ptrdiff_t> prev_fix(n), next_fix(n);
    ptrdiff_t seen = NONE;
    for (size_t i = 0; i < n; ++i) {
        if (fix[i])
            seen = static_cast<ptrdiff_t>(i);
        prev_fix[i] = seen;
    }
    seen = last_placed;
    for (size_t i = n; i-- > 0;) {
        if (fix[i])
            seen = static_cast<ptrdiff_t>(i);
        next_fix[i] = (last_placed == NONE || static_cast<ptrdiff_t>(i) > last_placed) ? NONE : seen;
    }

    std::vector<double> estimate(n, NAN);
    std::vector<char> has_estimate(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (samples[i].speed)
            continue;
        ptrdiff_t a = prev_fix[i == 0 ? 0 : i - 1];
        ptrdiff_t b = next_fix[std::min(i + 1, n - 1)];
        if (a == NONE || b == NONE)
            continue;
        Sample const& sa = samples[first_at_time(samples, static_cast<size_t>(a))];
        Sample const& sb = samples[first_at_time(samples, static_cast<size_t>(b))];
        if (!sa.distance || !sb.distance)
            continue;
        double dt = sb.t - sa.t;
        if (!(dt > 0))
            continue;
        double v = (*sb.distance - *sa.distance) / dt;
        if (std::isfinite(v) && v >= 0 && v < MAX_SPEED) {
            estimate[i] = v;
            has_estimate[i] = 1;
        }
    }

    // Fill gaps bounded by estimates on both sides.
    size_t i = 0;
    while (i < n) {
        if (has_estimate[i] || samples[i].speed) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < n && !has_estimate[i] && !samples[i].speed)
            ++i;
        if (i == n)
            break;
        if (start == 0 || !has_estimate[i] || !has_estimate[start - 1])
            continue;
        double left = estimate[start - 1], right = estimate[i];
        double m = static_cast<double>(i - start);
        for (size_t k = start; k < i; ++k) {
            estimate[k] = left + static_cast<double>(k - start + 1) * (right - left) / (m + 1);
            has_estimate[k] = 1;
        }
    }

    for (size_t j = 0; j < n; ++j) {
        if (samples[j].speed || !has_estimate[j])
            continue;
        double sum = 0;
        int count = 0;
        for (size_t k = j == 0 ? 0 : j - 1; k <= std::min(j + 1, n - 1); ++k) {
            if (has_estimate[k]) {
                sum += estimate[k];
                ++count;
            }
        }
        samples[j].speed = sum / count;
    }
}

}
