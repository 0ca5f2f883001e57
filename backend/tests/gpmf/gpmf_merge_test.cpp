/*
 * Checks how decoded GPMF streams become a sampled track. build_time_base merges GPS fix times
 * with a 0.02 s grid that spans the IMU readings. nearest_sample_index chooses a sample for a
 * given time, and merge_gpmf_samples fills each sample from the accumulated streams. gpmf_track
 * and parse_gpmf wrap the result and report empty input as an error. The last test writes a whole
 * MP4 with BoxWriter and make_moov, so payload timing from the sample table is checked end to end.
 */
#include "gpmf_builder.h"
#include "mp4_builder.h"
#include "parse/gpmf/gpmf_merge.h"
#include "parse/readers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tl;
using namespace tl::test;

namespace {

// Constant-position fixes every step seconds from from to to inclusive. The 1e-9 slack keeps the
// endpoint despite rounding in i * step, so gps_at(0, 10, 0.1) gives 101 fixes.
std::vector<GpsFix> gps_at(double from, double to, double step)
{
    std::vector<GpsFix> fixes;
    for (int i = 0; from + i * step <= to + 1e-9; ++i)
        fixes.push_back({ from + i * step, 1, 2, 3, 4 });
    return fixes;
}

}

// GPS covers 0–10 s and 15–20 s, and an accel reading at 20 s stretches the grid that far. Grid
// points within about a second of any fix are dropped, so the gap holds grid points only from just
// after 11 s to just before 14 s.
TEST(GpmfMerge, imu_grid_fills_gps_gaps_only)
{
    auto gps = gps_at(0, 10, 0.1);
    auto later = gps_at(15, 20, 0.1);
    gps.insert(gps.end(), later.begin(), later.end());
    std::vector<ImuReading> accel { { 20, 0, 0, 1 } };
    auto const times = build_time_base(gps, accel, {});

    std::vector<double> in_gap;
    for (double t : times) {
        if (t > 10 + 1e-9 && t < 15 - 1e-9)
            in_gap.push_back(t);
    }
    ASSERT_FALSE(in_gap.empty());
    EXPECT_GT(in_gap.front(), 11.0);
    EXPECT_LT(in_gap.front(), 11.0 + 0.02 + 1e-9);
    EXPECT_LT(in_gap.back(), 14.0);
    EXPECT_GT(in_gap.back(), 14.0 - 0.02 - 1e-9);
    for (size_t i = 1; i < in_gap.size(); ++i)
        EXPECT_NEAR(in_gap[i] - in_gap[i - 1], 0.02, 1e-9);
    // Every GPS time survives once, and the only other times are grid points inside the gap.
    EXPECT_EQ(times.size(), gps.size() + in_gap.size());
}

TEST(GpmfMerge, time_base_without_gps_is_the_grid_to_the_last_reading)
{
    std::vector<ImuReading> gyro { { 0.5, 0, 0, 0 }, { 1.0, 0, 0, 0 } };
    // With no GPS, the grid starts at 0 rather than at the first reading (0.5) and ends at the
    // last reading: 0, 0.02, …, 1.0 is 51 times.
    auto const times = build_time_base({}, {}, gyro);
    ASSERT_EQ(times.size(), 51u);
    EXPECT_EQ(times.front(), 0.0);
    EXPECT_NEAR(times.back(), 1.0, 1e-12);
}

TEST(GpmfMerge, time_base_is_sorted_deduplicated_and_capped)
{
    std::vector<GpsFix> gps { { 2, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, { 1 + 1e-10, 0, 0, 0, 0 }, { 3, 0, 0, 0, 0 } };
    // Input order does not matter, and 1 + 1e-10 collapses onto 1 as a duplicate.
    EXPECT_EQ(build_time_base(gps, {}, {}), (std::vector<double> { 1, 2, 3 }));

    auto const many = gps_at(0, 249999 * 0.1, 0.1);
    ASSERT_EQ(many.size(), 250000u);
    auto const capped = build_time_base(many, {}, {});
    // 250000 fixes are halved by keeping every second one, so capped[1] is many[2].
    ASSERT_EQ(capped.size(), 125000u);
    EXPECT_EQ(capped[0], 0.0);
    EXPECT_EQ(capped[1], many[2].t);

    // An hours-long IMU stream is thinned before the grid is built.
    auto const long_grid = build_time_base({}, { { 10 * 3600, 0, 0, 0 } }, {});
    // Ten hours at 0.02 s would be 1.8 million grid points; thinning keeps the result between half
    // and all of MAX_TRACK_SAMPLES.
    EXPECT_LE(long_grid.size(), MAX_TRACK_SAMPLES);
    EXPECT_GT(long_grid.size(), MAX_TRACK_SAMPLES / 2);
}

TEST(GpmfMerge, nearest_sample_prefers_the_earlier_on_a_tie)
{
    std::vector<double> const times { 0, 1, 2 };
    // Times before the first entry or after the last clamp to the ends; 0.5 is exactly between 0
    // and 1 and goes to 0.
    EXPECT_EQ(nearest_sample_index(times, -5), 0u);
    EXPECT_EQ(nearest_sample_index(times, 0.5), 0u);
    EXPECT_EQ(nearest_sample_index(times, 0.51), 1u);
    EXPECT_EQ(nearest_sample_index(times, 2), 2u);
    EXPECT_EQ(nearest_sample_index(times, 9), 2u);
}

TEST(GpmfMerge, samples_take_gps_imu_means_and_temperature)
{
    GpmfAccumulator acc;
    acc.gps = { { 0, 1, 2, 3, 4 }, { 1, 5, 6, 7, 8 }, { 1.001, 9, 10, 11, 12 } };
    acc.accel = { { 0.0, 0.1, 0.2, 9.8 }, { 0.99, 1, 1, 1 }, { 1.0, 3, 3, 3 } };
    acc.gyro = { { 0.2, 1, 2, 3 } };
    acc.camera_temp = { { 0.0, 40.0 }, { 0.5, 41.5 }, { 1.0, 42.0 } };
    auto const samples = merge_gpmf_samples(acc);
    ASSERT_EQ(samples.size(), 3u); // 0, 1, 1.001: the grid is within a second of GPS everywhere

    EXPECT_EQ(samples[0].lat, 1.0);
    EXPECT_EQ(samples[1].lat, 5.0);
    EXPECT_EQ(samples[2].lat, 9.0);
    EXPECT_EQ(samples[2].speed, 12.0);
    // Each reading goes to its nearest sample time, and the readings there are averaged. The 0.99
    // and 1.0 readings both go to the sample at 1.0, giving (1+3)/2 = 2 per axis. The sample at
    // 1.001 gets no reading, and neither does sample 1 for gyro.
    EXPECT_EQ(samples[0].accel, (Vec3 { 0.1, 0.2, 9.8 }));
    EXPECT_EQ(samples[1].accel, (Vec3 { 2, 2, 2 }));
    EXPECT_FALSE(samples[2].accel.has_value());
    EXPECT_EQ(samples[0].gyro, (Vec3 { 1, 2, 3 }));
    EXPECT_FALSE(samples[1].gyro.has_value());
    // 41.5 from the sample nearest 0.5 (the earlier one) while t < 1.0.
    EXPECT_EQ(samples[0].extras.get("_camera_temp"), 41.5);
    EXPECT_EQ(samples[1].extras.get("_camera_temp"), 42.0);
    EXPECT_EQ(samples[2].extras.get("_camera_temp"), 42.0);
}

TEST(GpmfMerge, empty_streams_fail_with_their_text)
{
    GpmfAccumulator acc;
    acc.camera_temp = { { 0, 40 } };
    // Camera temperature alone is not telemetry; without GPS, ACCL or GYRO the track fails with a
    // fixed message.
    auto result = gpmf_track(acc, "clip");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), "no telemetry found: gpmd track present but contained no GPS/ACCL/GYRO streams");
}

// Skipped payloads take no time: a duplicate table entry and an oversized one.
TEST(GpmfMerge, payload_times_run_on_only_for_decoded_payloads)
{
    // Each payload holds one ACCL triplet at scale 1. ACCL triplets are stored z, x, y, so the
    // value given first ends up in z.
    auto payload = [](int16_t z) { return devc({ strm({ scal16({ 1 }), triplets("ACCL", { { z, 0, 0 } }) }) }); };
    std::string const a = payload(1), b = payload(2);
    BoxWriter w;
    write_ftyp(w);
    auto mdat = w.begin("mdat");
    uint64_t const at_a = w.size();
    w.raw(a);
    uint64_t const at_b = w.size();
    w.raw(b);
    w.end(mdat);
    TrakLayout layout;
    // One stts run covers all four table entries with 1000 units each.
    layout.stts = { { 4, 1000 } };
    // The four entries are a, a again, one entry just over MAX_GPMF_PAYLOAD_BYTES, then b; only a
    // and b are expected to be decoded.
    layout.sizes = { uint32_t(a.size()), uint32_t(a.size()), uint32_t(MAX_GPMF_PAYLOAD_BYTES + 1), uint32_t(b.size()) };
    // One sample per chunk. The repeated offsets make the duplicate entry and the oversized entry
    // point at the same bytes as a and b.
    layout.chunks = { at_a, at_a, at_b, at_b };
    layout.stsc = { { 1, 1 } };
    w.raw(make_moov({ layout }));

    TempDir dir;
    auto file = InputFile::open(dir.file("clip.mp4", w.bytes()));
    auto track = parse_gpmf(*file, "clip");
    ASSERT_TRUE(track.has_value()) << track.error().display();
    ASSERT_EQ(track->samples.size(), 51u); // grid 0 … 1.0 s: b starts at 1 s, not 3 s
    // The first sample holds a's z of 1. The last holds b's z of 2 at 1 s, the slot b gets because
    // the skipped entries added no time.
    EXPECT_EQ(track->samples.front().accel, (Vec3 { 0, 0, 1 }));
    EXPECT_EQ(track->samples.back().accel, (Vec3 { 0, 0, 2 }));
}
