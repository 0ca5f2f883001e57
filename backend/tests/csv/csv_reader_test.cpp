/*
 * Drives parse_csv over small inline logs and fixture exports and checks the resulting Track. The
 * tests cover which exporter the first line selects, where the header row sits and how the decimal
 * mark is chosen. They also cover how units from the header or a units row convert values and how
 * time columns are unwrapped across midnight and clock changes. Further tests check how beacon
 * markers, gyro axes and unknown channels land in samples. The fixture tests pin sample counts and
 * values from real exports.
 */
#include "fixture_file.h"
#include "parse/readers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace tl;

namespace {

// Parses under a default file name and records a failure carrying the error's display text when
// parsing fails; in that case a default Track is returned.
Track parse_ok(std::string_view text, char const* name = "log.csv")
{
    auto track = parse_csv(name, text);
    EXPECT_TRUE(track) << (track ? "" : track.error().display());
    return track ? *track : Track {};
}

}

TEST(CsvReader, chooses_the_dialect_from_the_first_line)
{
    std::string body = "Time,Lat,Lon\n0,45,7\n1,45.1,7\n";
    // Detection ignores case and quoting: 'AiM' and a quoted 'AIM CSV File' cell both pick Aim,
    // and a body with no marker line falls back to plain Csv.
    EXPECT_EQ(parse_ok("AiM CSV File\n" + body).source, TrackSource::Aim);
    EXPECT_EQ(parse_ok("\"Format\",\"AIM CSV File\"\n" + body).source, TrackSource::Aim);
    EXPECT_EQ(parse_ok("Exported by RaceBox\n" + body).source, TrackSource::RaceBox);
    EXPECT_EQ(parse_ok("RaceChrono export\n" + body).source, TrackSource::RaceChrono);
    EXPECT_EQ(parse_ok(body).source, TrackSource::Csv);
}

TEST(CsvReader, finds_the_header_below_metadata)
{
    // Neither metadata row qualifies ('Time of day' is not a time column), so the third row is the
    // header; km/h values are stored in m/s, 72 becoming 20.
    auto track = parse_ok("Logger,1\nTime of day,Venue\nTime,Speed (km/h),RPM\n0,36,1000\n1,72,2000\n");
    ASSERT_EQ(track.samples.size(), 2u);
    EXPECT_DOUBLE_EQ(*track.samples[1].speed, 20);
    EXPECT_EQ(track.samples[1].rpm, 2000);
    // With one known column only, the second search accepts it.
    EXPECT_EQ(parse_ok("time,rpm\n0,1\n1,2\n").samples.size(), 2u);
    EXPECT_EQ(parse_csv("a.csv", "time,foo\n0,1\n").error().display(),
        "failed to parse csv: no header row with a time column and known channels");
}

TEST(CsvReader, votes_on_the_decimal_mark)
{
    auto comma = parse_ok("time;speed (m/s);lat;lon\n0;12,5;48,1;11,5\n1;13,5;48,2;11,6\n");
    EXPECT_EQ(comma.samples[0].speed, 12.5);
    EXPECT_EQ(comma.samples[1].lat, 48.2);
    // Every number with three decimals: they are still decimals, not thousands.
    auto three = parse_ok("time;lat;lon\n0,000;48,137;11,575\n");
    EXPECT_EQ(three.samples[0].lat, 48.137);
    auto dots = parse_ok("time;lat;lon\n0.000;48.137;11.575\n1.000;48.138;11.576\n");
    EXPECT_EQ(dots.samples[0].lat, 48.137);
    EXPECT_EQ(dots.samples[1].t, 1);
    // A tie without any evidence keeps the semicolon's decimal comma.
    auto tie = parse_ok("time;rpm;gear\n0;1;2\n1;2;3\n");
    EXPECT_EQ(tie.samples[1].rpm, 2);
}

TEST(CsvReader, reads_units_from_a_units_row)
{
    // The units row below the header gives units to columns lacking one: 36 km/h becomes 10 m/s
    // and 2 km becomes 2000 m, while the height column keeps its header unit.
    auto track = parse_ok("time;speed;height (mph);dist\ns;km/h;ft;km\n0;36;10;1\n1;36;10;2\n");
    EXPECT_DOUBLE_EQ(*track.samples[0].speed, 10);
    EXPECT_DOUBLE_EQ(*track.samples[0].ele, 10); // the header's own unit is kept (and mph means nothing for ele)
    EXPECT_DOUBLE_EQ(*track.samples[1].distance, 2000);
}

TEST(CsvReader, corrects_midnight_and_clock_changes)
{
    // Clock times without a date wrap at midnight: 00:00:01 after 23:59:59 gives t = 2, and no
    // start Unix time is set.
    auto clock = parse_ok("time,rpm\n23:59:59,1\n00:00:01,2\n");
    EXPECT_EQ(clock.samples[1].t, 2);
    EXPECT_FALSE(clock.startUnix);
    // The third Unix time falls 3598 s behind the first; it is taken as a one-hour clock change,
    // so t becomes -3598 + 3600 = 2.
    auto dst = parse_ok("time,rpm\n1700003600,1\n1700003601,2\n1700000002,3\n");
    EXPECT_EQ(dst.startUnix, 1700003600);
    EXPECT_EQ(dst.samples[2].t, 2);
    // The unit in the time header scales the cells: (2500 - 1000) ms gives 1.5 s.
    auto ms = parse_ok("time (ms),rpm\n1000,1\n2500,2\n");
    EXPECT_EQ(ms.samples[1].t, 1.5);
}

TEST(CsvReader, reports_unreadable_times)
{
    // The error quotes the first unreadable cell after trimming.
    EXPECT_EQ(parse_csv("a.csv", "time,rpm\nabc,1\n abc ,2\n").error().display(),
        "failed to parse csv: unrecognized time format 'abc'");
    // A row with an empty time cell yields no sample, leaving no data rows and giving a different
    // error.
    EXPECT_EQ(parse_csv("a.csv", "time,rpm\n,1\n").error().display(), "no telemetry found: no data rows");
}

TEST(CsvReader, turns_beacon_markers_into_laps)
{
    // The first line lists marker times and the non-number x is skipped; rows from 61.2 s belong
    // to lap 1 and from 123.9 s to lap 2, overriding the Lap column of 7, while the marker at 200
    // s, the last row's time, starts no lap.
    auto track = parse_ok("Beacon Markers,61.2,x,123.9,200\nTime,RPM,Lap\n0,1,7\n61.1,1,7\n61.2,1,7\n123.9,1,7\n200,1,7\n");
    std::vector<uint32_t> laps;
    for (auto const& s : track.samples)
        laps.push_back(s.lapIndex.value_or(99));
    EXPECT_EQ(laps, (std::vector<uint32_t> { 0, 0, 1, 2, 2 })); // the marker at the last row is ignored
}

TEST(CsvReader, keeps_gyro_axes_together)
{
    // Only gyroz is present, yet a gyro vector is built with the other axes at 0 and 180 deg/s
    // becomes pi rad/s; the unknown 'oil temp (c)' column goes to extras as _oil_temp, without its
    // unit.
    auto track = parse_ok("time,gyroz,lat,lon,oil temp (c)\n0,180,45,7,90\n");
    ASSERT_TRUE(track.samples[0].gyro);
    EXPECT_EQ((*track.samples[0].gyro)[0], 0);
    EXPECT_DOUBLE_EQ((*track.samples[0].gyro)[2], std::numbers::pi);
    EXPECT_EQ(track.samples[0].extras.get("_oil_temp"), 90);
}

TEST(CsvReaderFixtures, aim_export_with_lap_clock_and_markers_in_one_cell)
{
    auto track = parse_ok(read_fixture("csv/aim-rs2_yamahaR6_imola_10hz.csv"));
    EXPECT_EQ(track.source, TrackSource::Aim);
    // The default file name log.csv becomes the track name without its extension.
    EXPECT_EQ(track.name, "log");
    ASSERT_EQ(track.samples.size(), 5590u);
    auto const& last = track.samples.back();
    EXPECT_NEAR(last.t, 558.356, 1e-6); // lap clocks continue instead of restarting
    EXPECT_EQ(last.lapIndex, 3u);
    EXPECT_DOUBLE_EQ(*last.distance, 5005); // km from the units row after the repeated name row
    EXPECT_EQ(track.samples[0].rpm, 2776);
    EXPECT_NEAR(*track.samples[0].extras.get("_gps_latitude"), 44.3444926178, 1e-9);
    // Times must not decrease anywhere across the export.
    for (size_t i = 1; i < track.samples.size(); ++i)
        ASSERT_GE(track.samples[i].t, track.samples[i - 1].t);
}

TEST(CsvReaderFixtures, racechrono_v3_with_three_header_rows)
{
    auto track = parse_ok(read_fixture("csv/rc-v3_pro913_tianma_lap9_obd.csv"));
    EXPECT_EQ(track.source, TrackSource::RaceChrono);
    ASSERT_EQ(track.samples.size(), 3850u);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1767150797.44);
    auto const& s = track.samples[0];
    EXPECT_EQ(s.lat, 31.0781678);
    EXPECT_EQ(s.speed, 33.453);
    EXPECT_EQ(s.lateralG, 0.35977);
    EXPECT_EQ(s.lean, -18.56046);
    EXPECT_EQ(s.lapIndex, 8u);
    EXPECT_EQ(track.samples.back().lapIndex, 10u);
}

TEST(CsvReaderFixtures, racechrono_v2_with_two_fragments)
{
    auto track = parse_ok(read_fixture("csv/rc-v2_v808_takata_fragments_short.csv"));
    EXPECT_EQ(track.source, TrackSource::RaceChrono);
    ASSERT_EQ(track.samples.size(), 10u);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1694998733.983);
    EXPECT_NEAR(track.samples.back().t, 1571.632, 1e-3);
    EXPECT_EQ(track.samples[0].distance, 5494.805);
    EXPECT_EQ(track.samples[0].heading, 54.67);
}

TEST(CsvReaderFixtures, racebox_export_with_iso_times)
{
    auto track = parse_ok(read_fixture("csv/racebox-csv_custom-preset_richmond_25hz_EXCERPT.csv"));
    ASSERT_EQ(track.samples.size(), 75u);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1783806578.72);
    EXPECT_NEAR(track.samples[1].t, 0.04, 1e-6);
    auto const& s = track.samples[0];
    EXPECT_EQ(s.longitudinalG, -0.278);
    EXPECT_EQ(s.lateralG, -0.137);
    EXPECT_NEAR((*s.gyro)[0], -7.68 * std::numbers::pi / 180, 1e-12);
    EXPECT_DOUBLE_EQ(*s.speed, 4.05 / 3.6); // too little movement to decide: km/h
    EXPECT_EQ(s.extras.get("_gforcez"), 0.949);
    EXPECT_FALSE(s.extras.get("_record"));
}

TEST(CsvReader, the_first_row_fixes_the_kind_of_time)
{
    // t counts from the first row's 1700000000, so the third row's 1700000001 gives t = 1.
    auto track = parse_ok("time,rpm,speed (m/s)\n1700000000,1,5\n12.5,2,6\n1700000001,3\n");
    ASSERT_EQ(track.samples.size(), 2u); // the relative row is skipped
    EXPECT_EQ(track.samples[1].t, 1);
    EXPECT_EQ(track.samples[1].rpm, 3);
    EXPECT_FALSE(track.samples[1].speed); // short row: the missing cell leaves the channel absent
}
