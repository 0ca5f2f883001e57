/*
 * Builds one ascending time base from the GPS fix times, adds grid times where no fix lies within
 * a second, and then places every decoded stream onto that base. merge_gpmf_samples calls
 * build_time_base first. nearest_sample_index then maps each GPS fix, IMU reading and temperature
 * reading to one sample, so every later step needs the times sorted. GPS values overwrite the
 * sample, IMU values are averaged per sample, and each temperature fills samples forward until the
 * next reading. gpmf_track wraps the result in a Track or reports that nothing usable was decoded.
 */
#include "parse/gpmf/gpmf_merge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace tl {

namespace {

// IEEE 754 total order, so that sorting is well defined for any value.
int64_t total_order_key(double value)
{
    // Flipping all bits except the sign of a negative value makes signed integer order match IEEE
    // total order. So -0.0 sorts before +0.0, and NaNs go to the ends according to their sign.
    auto const bits = std::bit_cast<int64_t>(value);
    return bits ^ int64_t(uint64_t(bits >> 63) >> 1);
}

void sort_times(std::vector<double>& times)
{
    std::stable_sort(times.begin(), times.end(),
        [](double a, double b) { return total_order_key(a) < total_order_key(b); });
}

void append_imu_grid(std::vector<double>& times, std::vector<ImuReading> const& accel, std::vector<ImuReading> const& gyro)
{
    // Starting at 0 means negative or NaN reading times never move the grid end, since std::max
    // keeps its first argument when compared with NaN.
    double latest = 0;
    for (auto const* list : { &accel, &gyro }) {
        for (auto const& reading : *list)
            latest = std::max(latest, reading.t);
    }
    // An infinite reading time would make the grid unbounded, so no grid is added at all.
    if (!std::isfinite(latest))
        return;

    // The grid is thinned by an integer step before it is built, so an
    // hours-long clip never produces more than MAX_TRACK_SAMPLES points.
    double const points = std::ceil(latest / IMU_GRID_STEP_S) + 1;
    // Example: a 10 s clip gives points = 501 and step = 1, so grid times run 0, 0.02, ..., 10.0.
    // With 400,001 points, step is 3 and there are 133,334 times spaced 0.06 s apart.
    double const step = std::max(1.0, std::ceil(points / double(MAX_TRACK_SAMPLES)));
    auto const count = static_cast<uint64_t>(std::ceil(points / step));

    size_t const gps_count = times.size();
    size_t next = 0; // first GPS time not below the grid time
    for (uint64_t j = 0; j < count; ++j) {
        double const g = double(j) * step * IMU_GRID_STEP_S;
        // Here times holds only the sorted GPS times and g only rises, so next moves forward only.
        // Grid times pushed after gps_count are never scanned.
        while (next < gps_count && times[next] < g)
            ++next;
        // A grid time is kept only when no GPS time lies within 1 s on either side, so the grid
        // fills gaps without crowding real fixes.
        bool const far_below = next == 0 || g - times[next - 1] > 1.0;
        bool const far_above = next == gps_count || times[next] - g > 1.0;
        if (far_below && far_above)
            times.push_back(g);
    }
}

}

std::vector<double> build_time_base(std::vector<GpsFix> const& gps, std::vector<ImuReading> const& accel,
    std::vector<ImuReading> const& gyro)
{
    std::vector<double> times;
    times.reserve(gps.size());
    for (auto const& fix : gps)
        times.push_back(fix.t);
    // append_imu_grid walks this list with a forward cursor, so the list must already be sorted.
    sort_times(times);

    if (!accel.empty() || !gyro.empty())
        append_imu_grid(times, accel, gyro);
    // Grid times were appended after the GPS times, so the list is sorted again before
    // deduplication and before the later binary searches.
    sort_times(times);

    size_t kept = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        // Any time within 1e-9 s of the last kept time is dropped. For example, fixes at 1.0 and
        // 1.0000000001 keep only 1.0.
        if (kept == 0 || std::abs(times[i] - times[kept - 1]) > 1e-9)
            times[kept++] = times[i];
    }
    times.resize(kept);

    if (times.size() > MAX_TRACK_SAMPLES) {
        // Keeps every k-th time, with k rounded up. For example, 450,000 times give k = 3, and
        // 150,000 are kept.
        size_t const k = (times.size() + MAX_TRACK_SAMPLES - 1) / MAX_TRACK_SAMPLES;
        size_t out = 0;
        for (size_t i = 0; i < times.size(); i += k)
            times[out++] = times[i];
        times.resize(out);
    }
    return times;
}

size_t nearest_sample_index(std::vector<double> const& times, double t)
{
    // Times outside the range clamp to the first or last sample. Ties go to the earlier sample:
    // with times {0, 1} and t = 0.5, p = 1, and since 0.5 <= 0.5 the result is index 0.
    size_t const p = std::lower_bound(times.begin(), times.end(), t) - times.begin();
    if (p == 0)
        return 0;
    if (p == times.size())
        return times.size() - 1;
    return t - times[p - 1] <= times[p] - t ? p - 1 : p;
}

void bin_imu_to_samples(std::vector<ImuReading> const& readings, std::vector<double> const& times,
    std::vector<Sample>& samples, ImuChannel target)
{
    if (readings.empty() || times.empty())
        return;
    // sums[i] holds the x, y and z totals and the reading count for sample i. samples must be at
    // least as long as times.
    std::vector<std::array<double, 4>> sums(times.size());
    for (auto const& reading : readings) {
        auto& sum = sums[nearest_sample_index(times, reading.t)];
        sum[0] += reading.x;
        sum[1] += reading.y;
        sum[2] += reading.z;
        sum[3] += 1;
    }
    for (size_t i = 0; i < sums.size(); ++i) {
        auto const& sum = sums[i];
        // A sample that received no reading keeps whatever accel or gyro value it already had.
        if (sum[3] == 0)
            continue;
        Vec3 const mean { sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3] };
        (target == ImuChannel::Accel ? samples[i].accel : samples[i].gyro) = mean;
    }
}

std::vector<Sample> merge_gpmf_samples(GpmfAccumulator const& accumulator)
{
    auto const times = build_time_base(accumulator.gps, accumulator.accel, accumulator.gyro);
    std::vector<Sample> samples(times.size());
    for (size_t i = 0; i < times.size(); ++i)
        samples[i].t = times[i];
    if (times.empty())
        return samples;

    for (auto const& fix : accumulator.gps) {
        // When several fixes map to the same sample, the last one in the list wins.
        auto& sample = samples[nearest_sample_index(times, fix.t)];
        sample.lat = fix.lat;
        sample.lon = fix.lon;
        sample.ele = fix.alt;
        // A non-finite speed leaves the sample's speed unchanged.
        if (std::isfinite(fix.speed))
            sample.speed = fix.speed;
    }
    bin_imu_to_samples(accumulator.accel, times, samples, ImuChannel::Accel);
    bin_imu_to_samples(accumulator.gyro, times, samples, ImuChannel::Gyro);

    auto const& temps = accumulator.camera_temp;
    for (size_t r = 0; r < temps.size(); ++r) {
        // Each temperature covers the samples from its nearest one up to, but not including, the
        // next reading's time. The last reading runs to the end of the track.
        double const until = r + 1 < temps.size() ? temps[r + 1].t : std::numeric_limits<double>::infinity();
        for (size_t s = nearest_sample_index(times, temps[r].t); s < times.size() && times[s] < until; ++s)
            samples[s].extras.set("_camera_temp", temps[r].celsius);
    }
    return samples;
}

ParseResult<Track> gpmf_track(GpmfAccumulator const& accumulator, std::string name)
{
    // element_count leaves out camera temperature, so a clip with only temperature readings fails
    // here.
    if (accumulator.element_count() == 0)
        return std::unexpected(ParseError::no_telemetry("gpmd track present but contained no GPS/ACCL/GYRO streams"));
    auto samples = merge_gpmf_samples(accumulator);
    // For example, samples are empty when there is no GPS and an IMU time is infinite.
    if (samples.empty())
        return std::unexpected(ParseError::no_telemetry("no mergeable telemetry samples"));

    Track track;
    track.name = std::move(name);
    track.source = TrackSource::Gpmf;
    track.startUnix = accumulator.anchor;
    track.sampleCount = samples.size();
    track.samples = std::move(samples);
    return track;
}

}
