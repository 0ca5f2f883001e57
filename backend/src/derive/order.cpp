/*
 * Ordering and cleanup steps on a track's samples. They sort by time, shift times so the first is
 * zero when it was negative, and drop impossible coordinates. They also detect tracks whose times
 * are only sample indices.
 */
#include "derive/geo.h"
#include "derive/steps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tl {

void sort_samples(std::vector<Sample>& samples)
{
    if (samples.size() < 2)
        return;
    bool sorted = std::is_sorted(
        samples.begin(), samples.end(), [](Sample const& a, Sample const& b) { return total_less(a.t, b.t); });
    if (sorted)
        return;
    // Samples are large: sort keys with their positions, then move each once.
    std::vector<std::pair<int64_t, uint32_t>> order(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        order[i] = { total_order_key(samples[i].t), static_cast<uint32_t>(i) };
    // stable_sort keeps samples with equal time keys in their recorded order.
    std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    std::vector<Sample> out;
    out.reserve(samples.size());
    for (auto const& [key, index] : order)
        out.push_back(std::move(samples[index]));
    // Each sample is moved once; the moved-from originals go away with the old vector.
    samples = std::move(out);
}

void shift_negative_start(Track& track)
{
    if (track.samples.empty())
        return;
    double first = track.samples.front().t;
    // Written as !(first < 0) so that a NaN first time is also left alone.
    if (!(first < 0))
        return;
    for (auto& s : track.samples)
        s.t -= first;
    if (track.startUnix)
        *track.startUnix += first;
}

void validate_positions(std::vector<Sample>& samples)
{
    for (auto& s : samples) {
        // A missing half or an out-of-range value clears both coordinates, so a sample never keeps
        // a lone lat or lon.
        bool valid = s.lat && s.lon && std::abs(*s.lat) <= 90 && std::abs(*s.lon) <= 180;
        if (!valid) {
            s.lat.reset();
            s.lon.reset();
        }
    }
}

bool has_index_times(Track const& track)
{
    // Only GPX or FIT tracks without a start time qualify, and then every time must equal its
    // index: 0, 1, 2 and so on.
    if (track.startUnix || (track.source != TrackSource::Gpx && track.source != TrackSource::Fit))
        return false;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        if (track.samples[i].t != static_cast<double>(i))
            return false;
    }
    return true;
}

}
