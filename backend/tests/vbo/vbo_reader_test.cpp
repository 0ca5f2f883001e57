/*
 * Tests parse_vbo on sectioned text: an optional creation date, case-insensitive [column names]
 * and [data] sections, and optional [header] and [laptiming] sections. Positions are minutes with
 * west positive, so each value is divided by 60 and longitude negated. Velocity is km/h turned
 * into m/s. Unknown columns become extras with a leading underscore. Times are hhmmss.ss and keep
 * counting past midnight.
 */
#include "fixture_file.h"
#include "parse/readers.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace tl;

namespace {

// The stem run becomes the track name; on failure it records the error but still returns an empty
// track, so later checks run.
Track parse_ok(std::string_view text)
{
    auto track = parse_vbo("run.vbo", text);
    EXPECT_TRUE(track) << (track ? "" : track.error().display());
    return track ? *track : Track {};
}

}

TEST(VboReader, reads_positions_speed_and_times_across_midnight)
{
    // 23:59:59 then 00:00:01 gives t of 2, not a negative time. A longitude written negative comes
    // out east, as samples[1] shows.
    auto track = parse_ok("File created on 31/12/2019 at 23:59:58\r\n\r\n[column names]\r\ntime lat long\r\n"
                          "velocity heading height sats latitude\r\n[data]\r\n"
                          "235959.00 3042.07513 00606.84064 36.0 90 100 9 1\r\n"
                          "000001.00 3042.07513 -00606.84064 36.0 90 100 9 1\r\n"
                          "000002.00 3042.07513 -00606.84064 36.0 90 100\r\n"
                          "- 3042.07513 -00606.84064 36.0 90 100 9 1\r\n");
    ASSERT_EQ(track.samples.size(), 2u); // one row short of tokens, one without a time
    EXPECT_EQ(track.source, TrackSource::Vbo);
    EXPECT_EQ(track.name, "run");
    EXPECT_EQ(track.startUnix, 1577836799);
    EXPECT_EQ(track.samples[1].t, 2);
    auto const& s = track.samples[0];
    EXPECT_NEAR(*s.lat, 50.7012521667, 1e-9);
    EXPECT_NEAR(*s.lon, -10.1140106667, 1e-9);
    EXPECT_NEAR(*track.samples[1].lon, 10.1140106667, 1e-9);
    EXPECT_DOUBLE_EQ(*s.speed, 10);
    EXPECT_EQ(s.heading, 90);
    EXPECT_EQ(s.ele, 100);
    EXPECT_EQ(s.extras.get("_sats"), 9);
    EXPECT_EQ(s.extras.size(), 1u); // "latitude" is ignored: lat is taken
}

TEST(VboReader, times_without_a_usable_date_are_relative)
{
    // With no date or an impossible one, startUnix stays unset but times are still relative to the
    // first row.
    for (char const* date : { "", "File created on 31/02/2019\n" }) {
        auto track = parse_ok(std::string(date) + "[Column Names]\ntime lat\n[DATA]\n235959.00 1\n000001.00 1\n");
        EXPECT_FALSE(track.startUnix);
        EXPECT_EQ(track.samples[1].t, 2);
    }
    EXPECT_EQ(parse_ok("[column names]\ntime\n[data]\n143025.50\n").samples.size(), 1u);
}

TEST(VboReader, reads_the_start_line_of_the_lap_timing_section)
{
    // The three-number Start line is not used, and text after the four numbers is ignored.
    auto track = parse_ok("[LapTiming]\nStart 1 2 3\nStart +3042.0751 +00606.8406 +3042.0900 +00606.8500 \xC2\xAC start\n"
                          "[column names]\ntime lat long\n[data]\n120000.00 3042.0751 00606.8406\n");
    ASSERT_TRUE(track.startFinish);
    EXPECT_NEAR(track.startFinish->a.lat, 50.7012517, 1e-7);
    EXPECT_NEAR(track.startFinish->a.lon, -10.11401, 1e-7);
    EXPECT_NEAR(track.startFinish->b.lat, 50.7015, 1e-7);
    EXPECT_NEAR(track.startFinish->b.lon, -10.1141667, 1e-7);
    EXPECT_FALSE(parse_ok("[laptiming]\nStart 1 2 3\n[column names]\ntime\n[data]\n1\n").startFinish);
}

TEST(VboReader, reads_a_longitude_first_start_line_where_latitude_first_is_off_the_track)
{
    // Latitude first would put the line 4,500 km away, in the sea.
    auto track = parse_ok("[laptiming]\nStart +00606.8406 +3042.0751 +00606.8500 +3042.0900\n"
                          "[column names]\ntime lat long\n[data]\n120000.00 3042.0751 00606.8406\n");
    // With each pair swapped from the previous test, point a still comes out the same.
    ASSERT_TRUE(track.startFinish);
    EXPECT_NEAR(track.startFinish->a.lat, 50.7012517, 1e-7);
    EXPECT_NEAR(track.startFinish->a.lon, -10.11401, 1e-7);
}

TEST(VboReader, collects_gyro_axes_and_keeps_the_first_column_of_a_kind)
{
    // gyroz fills only the z axis, turning 90 degrees into pi/2 and leaving x at 0. velocity wins
    // over the later speed column, and the first of two rpm columns is kept.
    auto track = parse_ok("[column names]\ntime gyroz velocity speed rpm rpm\n[data]\n1 90 36 99 1000 2000\n");
    ASSERT_TRUE(track.samples[0].gyro);
    EXPECT_EQ((*track.samples[0].gyro)[0], 0);
    EXPECT_DOUBLE_EQ((*track.samples[0].gyro)[2], std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(*track.samples[0].speed, 10);
    EXPECT_EQ(track.samples[0].rpm, 1000);
}

TEST(VboReader, reports_missing_sections_and_rows)
{
    // A missing section or time column is a parse error, while rows all too short to use give a
    // no-telemetry error.
    EXPECT_EQ(parse_vbo("a.vbo", "[data]\n1 2\n").error().display(), "failed to parse vbo: no [column names]");
    EXPECT_EQ(parse_vbo("a.vbo", "[column names]\nlat long\n[data]\n1 2\n").error().display(),
        "failed to parse vbo: no time column");
    EXPECT_EQ(parse_vbo("a.vbo", "[column names]\ntime lat\n[data]\n1\n").error().display(),
        "no telemetry found: no data rows");
}

TEST(VboReader, reads_names_cut_to_ten_characters_with_a_blank_inside)
{
    // Names here are cut to ten characters and may hold a blank, as in battery vo; the extra keeps
    // the cut form with an underscore.
    auto bytes = read_test_file("vbo/fixtures/ten_char_names.vbo");
    ASSERT_FALSE(bytes.empty());
    auto track = parse_ok(bytes);
    ASSERT_EQ(track.samples.size(), 4u);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1715506200);
    EXPECT_EQ(track.samples[3].t, 1.5);
    auto const& s = track.samples[1];
    EXPECT_NEAR(*s.lat, 3042.076 / 60, 1e-9);
    EXPECT_NEAR(*s.lon, -606.841 / 60, 1e-9);
    EXPECT_DOUBLE_EQ(*s.speed, 10.5);
    EXPECT_EQ(s.extras.get("_sats"), 9);
    EXPECT_EQ(s.extras.get("_battery_vo"), 12.6);
    EXPECT_EQ(s.extras.get("_temperatur"), 21.5);
    EXPECT_EQ(s.extras.size(), 3u);
}

TEST(VboReader, falls_back_to_the_header_names_when_cut_names_do_not_rejoin)
{
    // Seven name tokens cannot match six-value rows, so the extras take the header's full names,
    // such as _battery_voltage.
    std::string header = "[header]\nsatellites\ntime\nlatitude\nlongitude\nvelocity kmh\nbattery voltage\n";
    auto track = parse_ok(header + "[column names]\nsats time lat long velocity batt volt\n[data]\n"
                                   "9 120000.00 3042.07513 00606.84064 36.0 12.6\n9 120001.00 3042.07513 00606.84064 36.0 12.5\n");
    ASSERT_EQ(track.samples.size(), 2u);
    EXPECT_NEAR(*track.samples[0].lat, 50.7012521667, 1e-9);
    EXPECT_NEAR(*track.samples[0].lon, -10.1140106667, 1e-9);
    EXPECT_DOUBLE_EQ(*track.samples[0].speed, 10);
    EXPECT_EQ(track.samples[1].extras.get("_battery_voltage"), 12.5);
    EXPECT_EQ(track.samples[1].extras.get("_sats"), 9);

    // A longer row beside them does not count as matching the names.
    auto longer = parse_ok("[header]\ntime\nbattery voltage\n[column names]\ntime battery vo\n[data]\n1 12.5\n1 2 3 4\n2 12.4\n");
    // The four-value row is dropped, and the cut names, which fit the two-value rows, are kept.
    ASSERT_EQ(longer.samples.size(), 2u);
    EXPECT_EQ(longer.samples[1].extras.get("_battery_vo"), 12.4);

    // Rows that match neither list, and a list without a time column, are still refused.
    for (char const* file : { "[header]\ntime\nbattery voltage\n[column names]\ntime battery vo\n[data]\n1 2 3 4\n",
             "[header]\nbattery voltage\n[column names]\ntime battery vo\n[data]\n1\n" })
        EXPECT_EQ(parse_vbo("a.vbo", file).error().display(), "no telemetry found: no data rows") << file;
}

TEST(VboReaderFixtures, vbox3i_latin1_at_100_hz)
{
    // At 100 Hz consecutive t differ by 0.01 s, and the extra _lat keeps its raw minutes,
    // unconverted.
    auto track = parse_ok(read_fixture("vbo/vbox3i_imu_100hz_latin1.vbo"));
    ASSERT_EQ(track.samples.size(), 1833u);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1456790400 + 14 * 3600 + 26 * 60 + 19.86);
    EXPECT_NEAR(track.samples[1].t, 0.01, 1e-6);
    auto const& s = track.samples[0];
    EXPECT_NEAR(*s.lat, 3141.68909263 / 60, 1e-9);
    EXPECT_NEAR(*s.lon, -99.51333601 / 60, 1e-9);
    EXPECT_NEAR(*s.speed, 0.018 / 3.6, 1e-12);
    EXPECT_EQ(s.heading, 226.24);
    EXPECT_EQ(s.temp, 12.1);
    EXPECT_EQ(s.extras.get("_lat"), 3141.68871079);
    EXPECT_FALSE(track.startFinish);
}

TEST(VboReaderFixtures, lap_timer_export_across_midnight_with_a_longitude_first_start_line)
{
    auto track = parse_ok(read_fixture("vbo/racechrono-export_p2p_japanese.vbo"));
    ASSERT_EQ(track.samples.size(), 11865u);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1685750400 + 23 * 3600 + 54 * 60 + 7.8);
    EXPECT_NEAR(track.samples.back().t, 1186.4, 1e-4); // continues past 00:00
    EXPECT_NEAR(*track.samples[0].lat, 2218.21039 / 60, 1e-9);
    EXPECT_NEAR(*track.samples[0].lon, 8308.00027 / 60, 1e-9); // negative west = east
    // This file writes its start line longitude first, yet the gate comes out in the same
    // orientation as the rows.
    ASSERT_TRUE(track.startFinish);
    EXPECT_NEAR(track.startFinish->a.lat, 2218.210230 / 60, 1e-9);
    EXPECT_NEAR(track.startFinish->a.lon, 8308.020460 / 60, 1e-9);
    EXPECT_NEAR(track.startFinish->b.lat, 2218.206096 / 60, 1e-9);
    EXPECT_NEAR(track.startFinish->b.lon, 8308.024801 / 60, 1e-9);
}

TEST(VboReaderFixtures, one_row_file_with_a_byte_order_mark)
{
    // A leading byte order mark still lets the date be read, since startUnix is set.
    auto track = parse_ok(read_fixture("vbo/racechrono-export_tiny.vbo"));
    ASSERT_EQ(track.samples.size(), 1u);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1682812800 + 1 * 3600 + 30 * 60 + 27.1);
    EXPECT_EQ(track.samples[0].extras.get("_rpm_canbus"), 2862);
    EXPECT_NEAR(*track.samples[0].speed, 9.199 / 3.6, 1e-12);
}
