/*
 * Checks derive_track, which derives channels and summaries from a Track. It sorts and rebases
 * sample times, drops invalid positions, builds distance while rejecting glitches, and estimates
 * speed, grade, g-force and lean. It also fills bounds, available fields and stats. The helpers
 * build synthetic tracks with test::at and test::place, so each rule is probed with exact numbers.
 */
#include "derive/derive_track.h"
#include "derive/steps.h"
#include "track_builder.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using test::at;

namespace {

// Takes the track by value and runs derivation without a user gate.
tl::Track derived(tl::Track track)
{
    tl::derive_track(track, std::nullopt);
    return track;
}

// A straight line east at `speed`, 1 Hz.
tl::Track line(int count, double speed)
{
    tl::Track track;
    for (int i = 0; i < count; ++i) {
        auto s = at(i);
        // Positions are metres east of the test origin, so sample i lies speed * i metres along.
        test::place(s, speed * i, 0);
        track.samples.push_back(s);
    }
    return track;
}

}

TEST(DeriveOrder, sorts_stably_shifts_a_negative_start_and_drops_bad_positions)
{
    tl::Track track;
    track.startUnix = 1000;
    // The times -2.5, -0.0, 1, 1, 3 sort stably, so the two samples at 1 keep hr 3 before 4; the
    // earliest, -2.5, becomes 0, shifting every time by 2.5 and startUnix from 1000 to 997.5.
    for (auto [t, hr] : { std::pair { 3.0, 1.0 }, { -2.5, 2.0 }, { 1.0, 3.0 }, { 1.0, 4.0 }, { -0.0, 5.0 } }) {
        auto s = at(t);
        s.hr = hr;
        s.lat = 10;
        s.lon = 10;
        track.samples.push_back(s);
    }
    // Latitude 91 is out of range and a NaN longitude is unusable; after sorting these samples sit
    // at indices 4 and 2, and each loses both coordinates.
    track.samples[0].lat = 91;
    track.samples[2].lon = NAN;
    auto out = derived(track);
    std::vector<double> times, order;
    for (auto const& s : out.samples) {
        times.push_back(s.t);
        order.push_back(*s.hr);
    }
    EXPECT_EQ(times, (std::vector<double> { 0, 2.5, 3.5, 3.5, 5.5 }));
    EXPECT_EQ(order, (std::vector<double> { 2, 5, 3, 4, 1 }));
    EXPECT_EQ(out.startUnix, 997.5);
    EXPECT_FALSE(out.samples[4].lat || out.samples[4].lon);
    EXPECT_FALSE(out.samples[2].lat || out.samples[2].lon);
    EXPECT_TRUE(out.samples[3].lat && out.samples[3].lon);
    EXPECT_EQ(out.sampleCount, 5u);
    EXPECT_EQ(out.duration, 5.5);
}

TEST(DeriveDistance, drops_a_one_point_glitch_and_accepts_a_five_point_jump)
{
    auto glitch = line(6, 10);
    // One sample 1 km off the line is dropped as a glitch; distance holds at 20 m there and then
    // resumes as if it had not moved.
    test::place(glitch.samples[3], 30, 1000);
    auto out = derived(glitch);
    EXPECT_FALSE(out.samples[3].lat);
    EXPECT_NEAR(*out.samples[3].distance, 20, 0.01);
    EXPECT_NEAR(*out.samples[4].distance, 40, 0.01);
    EXPECT_NEAR(*out.samples[5].distance, 50, 0.01);

    auto jump = line(8, 10);
    for (int i = 2; i < 8; ++i)
        test::place(jump.samples[i], 10 * i, 10'000);
    out = derived(jump);
    for (int i = 2; i < 8; ++i)
        EXPECT_TRUE(out.samples[i].lat) << i;
    // The fifth far point anchors the new place; the jump itself adds nothing.
    EXPECT_NEAR(*out.samples[6].distance, 10, 0.05);
    EXPECT_NEAR(*out.samples[7].distance, 20, 0.05);

    auto untimed = jump;
    // With Gpx as the source, the same move counts as distance at once.
    untimed.source = tl::TrackSource::Gpx;
    out = derived(untimed);
    EXPECT_GT(*out.samples[2].distance, 9000);
}

TEST(DeriveDistance, continues_from_a_file_distance)
{
    auto track = line(5, 10);
    track.samples[2].distance = 1000;
    // A file distance is kept as given; the NaN is replaced by adding the 10 m travelled to the
    // previous 1000.
    track.samples[3].distance = NAN;
    auto out = derived(track);
    EXPECT_NEAR(*out.samples[1].distance, 10, 0.01);
    EXPECT_EQ(*out.samples[2].distance, 1000);
    EXPECT_NEAR(*out.samples[3].distance, 1010, 0.01);
    EXPECT_NEAR(*out.samples[4].distance, 1020, 0.01);
}

TEST(DeriveSpeed, measures_between_real_fixes_and_smooths)
{
    // 10 Hz samples, GPS fixes at 1 Hz, 5 m/s.
    tl::Track track;
    for (int i = 0; i <= 100; ++i) {
        auto s = at(i / 10.0);
        // Integer division keeps the position fixed for ten samples, so speed must be measured
        // between real position updates and not from the zero moves in between.
        test::place(s, 5.0 * (i / 10), 0);
        track.samples.push_back(s);
    }
    auto out = derived(track);
    for (int i = 1; i < 90; ++i)
        EXPECT_NEAR(*out.samples[i].speed, 5, 0.01) << i;

    // Standing still: after 3 s every sample is a fix again and speed falls to 0.
    tl::Track still = line(3, 10);
    for (int i = 3; i < 15; ++i) {
        auto s = at(i);
        test::place(s, 20, 0);
        still.samples.push_back(s);
    }
    out = derived(still);
    EXPECT_NEAR(*out.samples[13].speed, 0, 1e-9);
}

TEST(DeriveSpeed, drops_impossible_estimates_and_fills_the_gap)
{
    // A 500 m step in the distance gives estimates of 255 m/s at its sides.
    tl::Track track;
    // Without positions, speed comes from the distance column; the estimates around the 500 m step
    // are discarded and filled from their 10 m/s neighbours.
    double distances[] = { 0, 10, 20, 30, 530, 540, 550 };
    for (int i = 0; i < 7; ++i) {
        auto s = at(i);
        s.distance = distances[i];
        track.samples.push_back(s);
    }
    auto out = derived(track);
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(out.samples[i].speed) << i;
        EXPECT_NEAR(*out.samples[i].speed, 10, 1e-9) << i;
    }
    // A sample's own speed is kept and bounds no filled gap.
    track.samples[6].speed = 3;
    out = derived(track);
    EXPECT_EQ(*out.samples[6].speed, 3);
}

TEST(DeriveGrade, follows_the_slope_and_skips_hairpins)
{
    auto climb = line(40, 5);
    for (int i = 0; i < 40; ++i)
        climb.samples[i].ele = 0.05 * 5 * i;
    auto out = derived(climb);
    for (int i = 3; i < 39; ++i)
        EXPECT_NEAR(*out.samples[i].grade, 5, 0.05) << i;

    // Out 20 m and straight back: 10 m back along the track is near in a line.
    tl::Track hairpin;
    for (int i = 0; i <= 40; ++i) {
        auto s = at(i);
        // x runs out to 20 m and back while elevation rises 1 m per second; at sample 23, 3 m past
        // the turn, grade is absent, while at 35 it is present again.
        test::place(s, i <= 20 ? i : 40 - i, 0);
        s.ele = i;
        hairpin.samples.push_back(s);
    }
    out = derived(hairpin);
    EXPECT_FALSE(out.samples[23].grade);
    EXPECT_TRUE(out.samples[35].grade);
}

TEST(DeriveGrade, keeps_within_one_run_of_a_restarting_logger_distance)
{
    tl::Track track;
    for (int i = 0; i < 60; ++i) {
        auto s = at(i);
        // Distance restarts at 0 every 20 samples while elevation rises 0.5 m per 5 m step, so the
        // grade stays 10 percent through each restart.
        s.distance = 5.0 * (i % 20);
        s.ele = 0.5 * i;
        s.speed = 5;
        track.samples.push_back(s);
    }
    auto out = derived(track);
    // The ends of the track see a one-sided elevation mean; restarts must not.
    for (int i = 3; i < 57; ++i) {
        ASSERT_TRUE(out.samples[i].grade) << i;
        EXPECT_NEAR(*out.samples[i].grade, 10, 1e-9) << i;
    }
}

TEST(DeriveMotion, gforce_and_lean)
{
    tl::Track track;
    auto a = at(0);
    a.accel = tl::Vec3 { 0, 0, 9.80665 };
    // The given gforce of 3 is replaced by the accel magnitude over standard gravity, here 1.
    a.gforce = 3;
    auto b = at(1);
    b.lateralG = 0.3;
    // Without accel, gforce is the hypotenuse of lateral and longitudinal g, 0.5, and no lean is
    // derived.
    b.longitudinalG = 0.4;
    auto c = at(2);
    c.speed = 2.25;
    c.accel = tl::Vec3 { 1, 0, 1 };
    // The yaw rate makes speed times rate over gravity 0.5; the expected lean averages 45 from
    // accel (1, 0, 1) with 30 from the turn, giving 37.5.
    c.gyro = tl::Vec3 { 0, 0, 9.80665 / 2.25 * 0.5 };
    auto d = at(3);
    // A sideways accel 100 times the vertical yields 70, the limit the test expects.
    d.accel = tl::Vec3 { 100, 0, 1 };
    track.samples = { a, b, c, d };
    auto out = derived(track);
    EXPECT_DOUBLE_EQ(*out.samples[0].gforce, 1);
    EXPECT_DOUBLE_EQ(*out.samples[1].gforce, 0.5);
    EXPECT_NEAR(*out.samples[2].lean, 0.5 * 45 + 0.5 * 30, 1e-9);
    EXPECT_EQ(*out.samples[3].lean, 70);
    EXPECT_FALSE(out.samples[1].lean);
}

TEST(DeriveSummary, bounds_across_the_meridian_and_ordinary)
{
    struct Case {
        double lon1, lon2, min, max;
    };
    // The last two: a small track west of Greenwich, whose span on the 0 to
    // 360 scale differs from the ordinary one by rounding alone.
    Case const cases[] = {
        { 179.5, -179.5, 179.5, 180.5 },
        { -1, 1, -1, 1 },
        { 10, 20, 10, 20 },
        { -1.6585556001666666, -1.6585118668333333, -1.6585556001666666, -1.6585118668333333 },
        { -1.6585993165, -1.658555584, -1.6585993165, -1.658555584 },
    };
    // From 179.5 to -179.5 is a 1 degree span on the 0 to 360 scale, so maxLon comes out as 180.5;
    // the other cases keep the ordinary scale.
    for (auto const& c : cases) {
        tl::Track track;
        auto a = at(0);
        a.lat = 1;
        a.lon = c.lon1;
        auto b = at(10'000);
        b.lat = 2;
        b.lon = c.lon2;
        track.samples = { a, b };
        auto out = derived(track);
        ASSERT_TRUE(out.bounds);
        EXPECT_EQ(out.bounds->minLat, 1);
        EXPECT_EQ(out.bounds->maxLat, 2);
        EXPECT_EQ(out.bounds->minLon, c.min);
        EXPECT_EQ(out.bounds->maxLon, c.max);
    }
}

TEST(DeriveSummary, fields_and_stats_follow_the_channel_table)
{
    tl::Track track;
    auto a = at(0);
    a.accel = tl::Vec3 { 1, NAN, 2 };
    a.temp = NAN;
    a.extras.set("_b", 1);
    a.extras.set("_a", 2);
    auto b = at(1);
    b.accel = tl::Vec3 { 3, 4, 0 };
    b.extras.set("_a", 4);
    track.samples = { a, b };
    auto out = derived(track);
    // Table channels come first, with gforce, lean and accel derived from the accel samples, then
    // extras sorted by name; temp is listed though its only value is NaN.
    EXPECT_EQ(out.availableFields, (std::vector<std::string> { "temp", "gforce", "lean", "accel", "_a", "_b" }));
    std::vector<std::string> stat_fields;
    for (auto const& s : out.stats)
        stat_fields.push_back(s.field);
    // Stats skip temp, which has no finite value.
    EXPECT_EQ(stat_fields, (std::vector<std::string> { "gforce", "lean", "accel", "_a", "_b" }));
    auto const& accel = out.stats[2];
    // The first accel has a NaN axis and is skipped, so the only magnitude is hypot(3, 4, 0) = 5.
    EXPECT_EQ(accel.min, 5);
    EXPECT_EQ(accel.max, 5);
    // _a averages 2 and 4.
    EXPECT_EQ(out.stats[3].avg, 3);
    // No sample has a position, so there are no bounds.
    EXPECT_FALSE(out.bounds);
}
