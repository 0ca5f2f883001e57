/*
 * Tests the CSV column vocabulary and rows_to_samples. The first test maps one list of names and
 * units and checks the channel, axis, extra name and scale of each column. The others feed
 * hand-built Sample rows to rows_to_samples and check naming, time rebasing, position dropping,
 * gap filling and speed-unit detection.
 */
#include "parse/csv/columns.h"
#include "parse/csv/rows_to_samples.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tl;

TEST(ColumnVocabulary, maps_names_and_units_to_channels_and_scales)
{
    std::vector<TableColumn> columns = {
        { "speed", "" }, { "gps speed", "km/h" }, { "lat", "" }, { "long", "" }, { "height", "ft" },
        { "gyroz", "" }, { "gyrox", "rad/s" }, { "x-rotation-gyroscope", "" }, { "gyroy", "" },
        { "elapsed_time", "" }, { "record", "" }, { "\xE2\x80\x94", "" }, { "water temp \xC2\xB0" "c", "" },
        { "calories", "kj" }, { "latacc", "m/s\xC2\xB2" }, { "distance", "mi" }, { "oil temp", "" },
        { "oil temp", "" },
    };
    // The columns are mapped together, so a channel or axis that is already taken leaves later
    // columns unmapped: m[1], m[7] and m[17].
    auto m = map_columns(columns);
    ASSERT_EQ(m.size(), columns.size());
    EXPECT_EQ(m[0]->channel.kind, ChannelKind::Speed);
    // A speed with no unit keeps a NaN scale rather than a guessed one.
    EXPECT_TRUE(std::isnan(m[0]->scale));
    EXPECT_FALSE(m[1]); // the first speed column wins
    EXPECT_EQ(m[2]->channel.kind, ChannelKind::Lat);
    EXPECT_EQ(m[3]->channel.kind, ChannelKind::Lon);
    EXPECT_DOUBLE_EQ(m[4]->scale, 0.3048);
    EXPECT_EQ(m[5]->channel.axis, 2);
    // A unitless gyro axis is scaled by π/180, turning degrees into radians; one given in rad/s
    // keeps scale 1.
    EXPECT_DOUBLE_EQ(m[5]->scale, 0.017453292519943295);
    EXPECT_DOUBLE_EQ(m[6]->scale, 1);
    EXPECT_FALSE(m[7]); // same axis as gyrox
    EXPECT_EQ(m[8]->channel.axis, 1);
    EXPECT_FALSE(m[9]);
    EXPECT_FALSE(m[10]);
    EXPECT_FALSE(m[11]);
    EXPECT_EQ(m[12]->channel.extra, "_water_temp__c");
    // These scales convert kJ to kcal, m/s² to g, and miles to metres.
    EXPECT_DOUBLE_EQ(m[13]->scale, 0.2390057361376673);
    EXPECT_DOUBLE_EQ(m[14]->scale, 0.10197162129779283);
    EXPECT_DOUBLE_EQ(m[15]->scale, 1609.344);
    EXPECT_EQ(m[16]->channel.extra, "_oil_temp");
    EXPECT_FALSE(m[17]);
    EXPECT_EQ(channel_alias("rpm 2")->extra, "_rpm_2");
    EXPECT_DOUBLE_EQ(unit_scale(ChannelKind::Speed, "kt"), 0.514444);
}

namespace {

Sample row(double t) { Sample s; s.t = t; return s; }

}

TEST(RowsToSamples, rebases_time_and_drops_null_island)
{
    std::vector<Sample> rows { row(1'700'000'000), row(1'700'000'001) };
    rows[0].lat = 0;
    rows[0].lon = 0;
    rows[0].hr = 100;
    auto track = rows_to_samples("/logs/run.2024.csv", TrackSource::Csv, rows, TimeBase::Absolute,
        SpeedUnit::AsMapped, std::nullopt);
    ASSERT_TRUE(track);
    // The name is the file name less its last extension, so "run.2024.csv" gives "run.2024"; a
    // path with no file name gives "Session".
    EXPECT_EQ(track->name, "run.2024");
    // With an absolute base, the first row's time becomes startUnix and the sample times become
    // offsets from it.
    EXPECT_EQ(track->startUnix, 1'700'000'000);
    EXPECT_EQ(track->samples[1].t, 1);
    // A position at 0,0 is dropped, but the row's other values stay.
    EXPECT_FALSE(track->samples[0].lat);
    EXPECT_EQ(track->samples[0].hr, 100);
    EXPECT_EQ(rows_to_samples("/", TrackSource::Csv, { row(5) }, TimeBase::Relative, SpeedUnit::AsMapped,
                  std::nullopt)
                  ->name,
        "Session");
    auto empty = rows_to_samples("a.csv", TrackSource::Csv, {}, TimeBase::Relative, SpeedUnit::AsMapped, std::nullopt);
    EXPECT_EQ(empty.error().display(), "no telemetry found: no data rows");
}

TEST(RowsToSamples, fills_short_gaps_only)
{
    std::vector<Sample> rows;
    for (int i = 0; i <= 10; ++i)
        rows.push_back(row(i));
    rows[0].hr = 120;
    rows[4].hr = 130; // 4 s gap: filled
    rows[10].hr = 100; // 6 s gap: open
    rows[0].gear = 3;
    rows[2].gear = 4;
    rows[0].extras.set("_x", 0);
    rows[2].extras.set("_x", 2);
    auto track = rows_to_samples("a.csv", TrackSource::Csv, rows, TimeBase::Relative, SpeedUnit::AsMapped, std::nullopt);
    ASSERT_TRUE(track);
    auto const& s = track->samples;
    // Between 120 at t 0 and 130 at t 4 the values are linear: 122.5, 125 and 127.5. The 6 s gap
    // from t 4 to t 10 stays empty.
    EXPECT_EQ(s[1].hr, 122.5);
    EXPECT_EQ(s[2].hr, 125);
    EXPECT_EQ(s[3].hr, 127.5);
    EXPECT_FALSE(s[5].hr);
    EXPECT_FALSE(s[9].hr);
    // Gear holds its earlier value instead of being interpolated, while the extra _x is
    // interpolated to 1.
    EXPECT_EQ(s[1].gear, 3);
    EXPECT_EQ(s[1].extras.get("_x"), 1);
}

namespace {

// Rows 1 s apart moving north by `metres` each, with a raw speed column.
std::vector<Sample> moving(double metres, double raw_speed, bool positions)
{
    std::vector<Sample> rows;
    for (int i = 0; i < 100; ++i) {
        auto s = row(i);
        if (positions) {
            // Dividing by metres per degree of latitude moves each row north by `metres` per
            // second, so the true speed is `metres` m/s.
            s.lat = 45 + i * metres / 111'194.92664455873;
            s.lon = 7;
        } else {
            s.distance = i * metres;
        }
        s.speed = raw_speed;
        rows.push_back(s);
    }
    return rows;
}

}

TEST(RowsToSamples, detects_the_speed_unit_from_positions_or_distance)
{
    struct Case {
        double metres;
        double raw;
        bool positions;
        double factor;
    } cases[] = {
        { 10, 36, true, 1 / 3.6 },
        { 10, 22.4, true, 0.44704 },
        { 10, 10.1, true, 1 },
        { 10, 19.4, true, 0.514444 },
        { 2, 7.2, true, 1 / 3.6 }, // slow: only the second pass has evidence
        { 10, 10, false, 1 }, // distance column alone
    };
    // Each raw value is what 10 m/s reads in some unit: 36 km/h, 22.4 mph, 10.1 m/s or 19.4 knots.
    // Detection must pick the factor that brings it back near 10.
    for (auto const& c : cases) {
        auto track = rows_to_samples("a.csv", TrackSource::Csv, moving(c.metres, c.raw, c.positions), TimeBase::Relative,
            SpeedUnit::Detect, std::nullopt);
        ASSERT_TRUE(track);
        EXPECT_NEAR(*track->samples[5].speed, c.raw * c.factor, 1e-9) << c.raw;
    }
    std::vector<Sample> still { row(0), row(1) };
    still[0].speed = still[1].speed = 36;
    auto track = rows_to_samples("a.csv", TrackSource::Csv, still, TimeBase::Relative, SpeedUnit::Detect, std::nullopt);
    // Two rows that do not move give no evidence, so the default km/h applies: 36 / 3.6 = 10.
    EXPECT_DOUBLE_EQ(*track->samples[0].speed, 10); // no evidence: km/h
}
