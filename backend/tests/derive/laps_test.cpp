/*
 * Tests lap detection along several paths. These are turning gate crossing times into laps,
 * finding a start-finish gate on looped GPS tracks and honouring a user gate and its direction.
 * They also include counting jitter at the line once, reading laps from a per-sample lap column,
 * and choosing the best lap and each sample's delta to it. derive_track drives the full path.
 * laps_from_crossings, gate_crossings, auto_gate, lap_index_laps and lap_distance are probed
 * directly. Synthetic circles and hand-built laps give exact durations and distances.
 */
#include "derive/derive_track.h"
#include "derive/gate.h"
#include "derive/laps.h"
#include "track_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using test::at;

namespace {

std::vector<uint32_t> indices(std::vector<tl::Lap> const& laps)
{
    std::vector<uint32_t> out;
    for (auto const& lap : laps)
        out.push_back(lap.index);
    return out;
}

std::vector<bool> completes(std::vector<tl::Lap> const& laps)
{
    std::vector<bool> out;
    for (auto const& lap : laps)
        out.push_back(lap.isComplete);
    return out;
}

// One sample every 10 s; a negative entry leaves lapIndex unset, so gaps in the column can be
// tested.
tl::Track with_lap_column(std::vector<int> column, tl::TrackSource source)
{
    tl::Track track;
    track.source = source;
    for (size_t i = 0; i < column.size(); ++i) {
        auto s = at(10.0 * i);
        s.hr = 100;
        if (column[i] >= 0)
            s.lapIndex = column[i];
        track.samples.push_back(s);
    }
    return track;
}

// Haversine distance in metres between two points.
double hypot_m(tl::GeoPoint a, tl::GeoPoint b) { return tl::haversine_m(a.lat, a.lon, b.lat, b.lon); }

}

TEST(Laps, from_crossings)
{
    EXPECT_TRUE(tl::laps_from_crossings(0, 100, { 50 }).empty());
    // Two crossings on a 0 to 100 s track give a partial lap 0, a complete lap 1 from 10 to 60 and
    // a partial lap to the end; a single crossing gives no laps.
    auto laps = tl::laps_from_crossings(0, 100, { 10, 60 });
    EXPECT_EQ(indices(laps), (std::vector<uint32_t> { 0, 1, 2 }));
    EXPECT_EQ(completes(laps), (std::vector<bool> { false, true, false }));
    EXPECT_EQ(laps[1].startT, 10);
    EXPECT_EQ(laps[1].duration, 50);
    EXPECT_EQ(laps[2].endT, 100);
    // Crossings at the very start and end leave no time outside them, so the zero-length partial
    // laps are omitted and numbering starts at 1.
    laps = tl::laps_from_crossings(0, 100, { 0, 50, 100 });
    EXPECT_EQ(indices(laps), (std::vector<uint32_t> { 1, 2 }));
}

TEST(Laps, five_laps_of_a_circle_find_their_own_gate)
{
    // 200 m radius at 20 m/s, 10 Hz: one lap every 62.83 s.
    auto track = test::circle(5, 200, 20, 10);
    tl::derive_track(track, std::nullopt);
    // Circumference over speed: 2 pi 200 / 20 = 62.83 s.
    double period = 2 * std::numbers::pi * 200 / 20;

    ASSERT_TRUE(track.startFinish);
    // The automatic gate is 20 m wide and centred within 16 m of the first position.
    EXPECT_NEAR(hypot_m(track.startFinish->a, track.startFinish->b), 20, 0.01);
    tl::GeoPoint start { track.samples[0].lat.value(), track.samples[0].lon.value() };
    tl::GeoPoint centre { (track.startFinish->a.lat + track.startFinish->b.lat) / 2,
        (track.startFinish->a.lon + track.startFinish->b.lon) / 2 };
    EXPECT_LT(hypot_m(centre, start), 16);
    // `a` is on the left of travel: the circle's inside.
    tl::GeoPoint middle { test::LAT0 + 200 / tl::METRES_PER_DEGREE, test::LON0 };
    EXPECT_LT(hypot_m(track.startFinish->a, middle), hypot_m(track.startFinish->b, middle));

    EXPECT_EQ(indices(track.laps), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(completes(track.laps), (std::vector<bool> { false, true, true, true, true, false }));
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(track.laps[k].duration, period, 0.05);
    ASSERT_TRUE(track.bestLap);
    for (auto const& s : track.samples) {
        ASSERT_TRUE(s.lapIndex);
        auto const& lap = track.laps[*s.lapIndex];
        EXPECT_NEAR(*s.lapTime, s.t - lap.startT, 1e-9);
        // Delta compares against the best complete lap before the sample's own, so the partial lap
        // 0 and the first complete lap 1 have none, and identical circles give near-zero delta.
        if (*s.lapIndex >= 2)
            EXPECT_NEAR(s.deltaToBest.value(), 0, 0.1) << s.t;
        else
            EXPECT_FALSE(s.deltaToBest);
    }
    EXPECT_GT(track.stats.size(), 0u);
    auto speed = std::find_if(track.stats.begin(), track.stats.end(), [](auto const& f) { return f.field == "speed"; });
    ASSERT_NE(speed, track.stats.end());
    EXPECT_NEAR(speed->avg, 20, 0.1); // from the fixes
}

TEST(Laps, user_gate_counts_only_its_own_direction)
{
    auto base = test::circle(3, 200, 20, 10);
    // Across the far side of the circle, where travel is westward.
    tl::LocalPlane plane(test::LAT0, test::LON0);
    // LocalPlane maps metres north of the origin to latitude; the circle's centre is 200 m north,
    // so 390 to 410 m spans its far side.
    tl::GeoPoint south { plane.lat(390), plane.lon(0) }, north { plane.lat(410), plane.lon(0) };
    auto forward = base;
    tl::derive_track(forward, tl::Gate { north, south }); // b on the left going west
    EXPECT_EQ(indices(forward.laps), (std::vector<uint32_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(forward.startFinish, (tl::Gate { north, south }));
    auto backward = base;
    tl::derive_track(backward, tl::Gate { south, north });
    // The reversed gate is crossed only against its direction, so there are no laps, no best lap
    // and no per-sample lap index.
    EXPECT_TRUE(backward.laps.empty());
    EXPECT_FALSE(backward.bestLap);
    EXPECT_FALSE(backward.samples[5].lapIndex);
}

TEST(Laps, jitter_at_the_line_counts_once)
{
    // Back and forth across a north-south line at x = 0, then loops that
    // cross it eastward only.
    tl::Track track;
    double t = 0;
    auto add = [&](double east, double north) {
        auto s = at(t);
        test::place(s, east, north);
        track.samples.push_back(s);
        t += 1;
    };
    // Four samples alternate across the line, crossing it at t = 0.5, 1.5 and 2.5.
    for (double x : { -5.0, 5.0, -5.0, 5.0 })
        add(x, 0);
    std::pair<double, double> const corners[]
        = { { 5, 0 }, { 100, 0 }, { 100, 100 }, { -100, 100 }, { -100, 0 }, { -5, 0 }, { 5, 0 } };
    for (int lap = 0; lap < 3; ++lap) {
        for (size_t c = 0; c + 1 < std::size(corners); ++c) {
            auto [x0, y0] = corners[c];
            auto [x1, y1] = corners[c + 1];
            // Each leg is cut into 10 m steps, one per second; the short leg from -5 to 5 gets a
            // single step and crosses the line eastward once per loop.
            int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 10));
            for (int k = 1; k <= steps; ++k)
                add(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps);
        }
    }
    tl::Gate gate { { test::LAT0 + 20 / tl::METRES_PER_DEGREE, test::LON0 },
        { test::LAT0 - 20 / tl::METRES_PER_DEGREE, test::LON0 } };
    auto crossings = tl::gate_crossings(track.samples, gate, tl::CrossingDirection::Either);
    ASSERT_EQ(crossings.size(), 4u);
    EXPECT_NEAR(crossings[0], 2.5, 1e-9); // the last of the early jitter
}

TEST(Laps, no_automatic_gate_without_a_real_return)
{
    // Out 40 m and back: never 50 m away.
    tl::Track short_trip;
    for (int i = 0; i <= 80; ++i) {
        auto s = at(i);
        test::place(s, i <= 40 ? i : 80 - i, 0);
        short_trip.samples.push_back(s);
    }
    EXPECT_FALSE(tl::auto_gate(short_trip.samples));
    // Out 100 m and back within 30 s of passing each point.
    tl::Track quick;
    for (int i = 0; i <= 40; ++i) {
        // Half-second samples 5 m apart reach 100 m at sample 20 and return along the same line.
        auto s = at(i * 0.5);
        test::place(s, i <= 20 ? 5.0 * i : 5.0 * (40 - i), 0);
        quick.samples.push_back(s);
    }
    EXPECT_FALSE(tl::auto_gate(quick.samples));
    // A 200 m circle returns to its start after a full lap, so a gate is found.
    EXPECT_TRUE(tl::auto_gate(test::circle(2, 200, 20, 1).samples));
}

TEST(Laps, from_lap_numbers)
{
    struct Case {
        std::vector<int> column;
        tl::TrackSource source;
        std::vector<uint32_t> indices;
        std::vector<bool> complete;
    };
    // Csv leaves the last lap incomplete and drops a lone trailing sample, and it renumbers 5, 3,
    // 4 in order of appearance. Fit marks every lap complete. A RaceBox lap 0 is partial, and an
    // Aim gap before the first number becomes a partial lap 0.
    Case const cases[] = {
        { { 1, 1, 2, 2, 3, 3 }, tl::TrackSource::Csv, { 1, 2, 3 }, { true, true, false } },
        { { 1, 1, 2, 2, 3 }, tl::TrackSource::Csv, { 1, 2 }, { true, true } },
        { { 5, 5, 3, 3, 4, 4 }, tl::TrackSource::Csv, { 1, 2, 3 }, { true, true, false } },
        { { 1, 1, 2, 2, 3, 3 }, tl::TrackSource::Fit, { 1, 2, 3 }, { true, true, true } },
        { { 0, 0, 1, 1, 2, 2 }, tl::TrackSource::RaceBox, { 0, 1, 2 }, { false, true, true } },
        { { -1, -1, 1, 1, 2, 2 }, tl::TrackSource::Aim, { 0, 1, 2 }, { false, true, false } },
    };
    for (auto const& c : cases) {
        auto laps = tl::lap_index_laps(with_lap_column(c.column, c.source).samples, c.source);
        EXPECT_EQ(indices(laps.laps), c.indices);
        EXPECT_EQ(completes(laps.laps), c.complete);
        EXPECT_TRUE(laps.has_complete);
        // In every case the last lap ends at the final sample time, 50 s for six samples, even
        // when a lone trailing sample adds no lap.
        EXPECT_EQ(laps.laps.back().endT, 10.0 * (c.column.size() - 1));
    }
    auto track = with_lap_column({ 1, 1, 2, 2, 3, 3 }, tl::TrackSource::Csv);
    // A gate preset on the track is cleared when the lap column supplies the laps, and each sample
    // keeps its file lap number.
    track.startFinish = tl::Gate { { 1, 1 }, { 2, 2 } };
    tl::derive_track(track, std::nullopt);
    EXPECT_FALSE(track.startFinish);
    EXPECT_EQ(track.laps.size(), 3u);
    std::vector<uint32_t> per_sample;
    for (auto const& s : track.samples)
        per_sample.push_back(*s.lapIndex);
    EXPECT_EQ(per_sample, (std::vector<uint32_t> { 1, 1, 2, 2, 3, 3 }));
}

TEST(Laps, device_laps_stay_when_the_automatic_gate_finds_too_few)
{
    auto track = test::circle(1, 200, 20, 1); // one return: one complete lap at most
    track.source = tl::TrackSource::Fit;
    for (size_t i = 0; i < track.samples.size(); ++i)
        track.samples[i].lapIndex = i < 20 ? 1 : i < 40 ? 2 : 3;
    tl::derive_track(track, std::nullopt);
    EXPECT_FALSE(track.startFinish);
    EXPECT_EQ(indices(track.laps), (std::vector<uint32_t> { 1, 2, 3 }));

    auto laps = test::circle(4, 200, 20, 1);
    laps.source = tl::TrackSource::Fit;
    for (size_t i = 0; i < laps.samples.size(); ++i)
        laps.samples[i].lapIndex = i < 100 ? 1 : 2;
    // With four circuits and only two device laps, the automatic gate takes over and yields five
    // laps.
    tl::derive_track(laps, std::nullopt);
    EXPECT_TRUE(laps.startFinish);
    EXPECT_EQ(laps.laps.size(), 5u);
}

TEST(Laps, best_lap_floors_and_delta_to_best)
{
    // Lap 1 at 5 m/s, lap 2 at 6 m/s, lap 3 at 5.2 m/s, each 120 m; a short
    // lap 4 and the unfinished run 5.
    tl::Track track;
    track.source = tl::TrackSource::Csv;
    double t = 0, d = 0;
    auto lap = [&](uint32_t index, double speed, double length) {
        for (double covered = 0; covered < length; covered += speed) {
            auto s = at(t);
            s.distance = d + covered;
            s.lapIndex = index;
            track.samples.push_back(s);
            t += 1;
        }
        d += length;
    };
    // At one sample per second, lap 1 lasts 24 s, lap 2 20 s, lap 3 24 s and lap 4 only 2 s, so
    // lap 2 is the fastest counted lap.
    lap(1, 5, 120);
    lap(2, 6, 120);
    lap(3, 5.2, 120);
    lap(4, 6, 12);
    lap(5, 5, 20);
    tl::derive_track(track, std::nullopt);
    ASSERT_EQ(track.laps.size(), 5u);
    EXPECT_EQ(track.bestLap, 2u); // lap 4 is under half the median time
    // The reference time at a distance is the distance into the reference lap over its speed: lap
    // 1 ends at 120 m, so a lap 2 sample at d meets (d - 120) / 5.
    for (auto const& s : track.samples) {
        if (*s.lapIndex == 1)
            EXPECT_FALSE(s.deltaToBest);
        if (*s.lapIndex == 2) // against lap 1
            EXPECT_NEAR(*s.deltaToBest, *s.lapTime - (*s.distance - 120) / 5, 1e-6) << s.t;
        if (*s.lapIndex == 3) // against lap 2
            EXPECT_NEAR(*s.deltaToBest, *s.lapTime - (*s.distance - 240) / 6, 1e-6) << s.t;
    }

    auto multisport = track;
    // In a multisport track laps are still built, but no best lap or delta is chosen.
    multisport.sport = "multisport";
    tl::derive_track(multisport, std::nullopt);
    EXPECT_EQ(multisport.laps.size(), 5u);
    EXPECT_FALSE(multisport.bestLap);
    for (auto const& s : multisport.samples)
        EXPECT_FALSE(s.deltaToBest);
}

TEST(Laps, fit_laps_short_in_distance_are_never_best)
{
    tl::Track track;
    track.source = tl::TrackSource::Fit;
    double t = 0, d = 0;
    // Lap 2 is fastest at 90 s but covers only 500 of 1000 m, so the 95 s lap 3 beats the 100 s
    // lap 1.
    for (auto [index, seconds, metres] : { std::tuple { 1u, 100, 1000.0 }, { 2u, 90, 500.0 }, { 3u, 95, 1000.0 } }) {
        for (int k = 0; k < seconds; ++k) {
            auto s = at(t + k);
            s.distance = d + metres * k / seconds;
            s.lapIndex = index;
            track.samples.push_back(s);
        }
        t += seconds;
        d += metres;
    }
    tl::derive_track(track, std::nullopt);
    EXPECT_EQ(track.bestLap, 3u);
}

TEST(Laps, distance_that_restarts_each_lap_still_gives_delta_to_best)
{
    // As AiM logs it: at each lap mark one sample closes the lap's distance
    // and a second at the same time restarts it from 0.
    tl::Track track;
    track.source = tl::TrackSource::Aim;
    double t = 0;
    double const speeds[] = { 4, 5, 4.5, 4 };
    // At 4, 5, 4.5 and 4 m/s over 120 m the laps take 30, 24, about 26.7 and 30 s, so lap 2 is
    // best.
    for (uint32_t index = 1; index <= 4; ++index) {
        double v = speeds[index - 1];
        if (index > 1) {
            auto close = at(t);
            close.distance = 120;
            close.lapIndex = index;
            track.samples.push_back(close);
        }
        for (double d = 0; d < 120; d += v) {
            auto s = at(t);
            s.distance = d;
            s.lapIndex = index;
            track.samples.push_back(s);
            t += 1;
        }
        // Move t to the moment 120 m is reached: at 5 m/s the last sample sits at 115 m at t = 53,
        // so the mark falls at 54 and lap 2 lasts exactly 24 s.
        t = t - 1 + (120 - (track.samples.back().distance.value())) / v;
    }
    tl::derive_track(track, std::nullopt);
    ASSERT_EQ(track.laps.size(), 4u);
    EXPECT_EQ(track.bestLap, 2u);
    EXPECT_NEAR(track.laps[1].duration, 24, 1e-9);
    size_t with_delta = 0;
    for (auto const& s : track.samples) {
        if (*s.lapTime == 0) { // the closing sample and the restart: 0 m into the lap
            EXPECT_EQ(s.deltaToBest.value_or(0), 0);
            continue;
        }
        if (*s.lapIndex == 2 && s.deltaToBest) { // against lap 1 at 4 m/s
            ++with_delta;
            EXPECT_NEAR(*s.deltaToBest, *s.lapTime - *s.distance / 4, 1e-9) << s.t;
        }
        if (*s.lapIndex == 3 && s.deltaToBest) { // against lap 2 at 5 m/s
            ++with_delta;
            EXPECT_NEAR(*s.deltaToBest, *s.lapTime - *s.distance / 5, 1e-9) << s.t;
        }
    }
    // Most samples of laps 2 and 3 must carry a delta, not just a few.
    EXPECT_GT(with_delta, 40u);
    // lap_distance bridges the restart of the logged distance and still measures 120 m for lap 2.
    EXPECT_NEAR(*tl::lap_distance(track.samples, track.laps[1].startT, track.laps[1].endT), 120, 1e-9);
}
