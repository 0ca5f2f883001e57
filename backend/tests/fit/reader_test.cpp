/*
 * Checks parse_fit end to end, both on FitBuilder bytes and on sample files. It covers how record
 * and developer fields land on Sample channels, how relative and absolute timestamps set the start
 * and the times, how a damaged tail is trimmed and how a track is named. It also compares heart
 * rate, distance, cadence, laps, sport and totals from real files with reference values. Reference
 * CSVs go through a small parser and are compared cell by cell. Some tests also run derive_track
 * or decode_chain directly.
 */
#include "fit_builder.h"

#include "derive/derive_track.h"
#include "parse/fit/fit_chain.h"
#include "parse/fit/fit_crc.h"
#include "parse/readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tl::fit::test {
namespace {

constexpr int64_t T0 = 1'500'000'000;

// The path is used only for naming the track.
ParseResult<Track> parse(Bytes const& bytes, std::filesystem::path const& path = "x.fit")
{
    return parse_fit(path, std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

// Loads a sample file and parses it under its own name. An empty read fails the test, but parsing
// still runs.
ParseResult<Track> parse_fixture(std::string const& name)
{
    auto bytes = read_fixture(name);
    EXPECT_FALSE(bytes.empty()) << name;
    return parse_fit(name, bytes);
}

// Splits each line after the header on commas, with no quoting. getline drops a final empty cell,
// so a trailing comma adds it back and every row keeps its column count.
std::vector<std::vector<std::string>> read_csv(std::string const& name)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(read_fixture(name));
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream cells_in(line);
        while (std::getline(cells_in, cell, ','))
            cells.push_back(cell);
        if (!line.empty() && line.back() == ',')
            cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

// Empty and null cells mean no value; any other text must parse as a number, or stod throws.
std::optional<double> cell(std::string const& text)
{
    if (text.empty() || text == "null")
        return std::nullopt;
    return std::stod(text);
}

// Each case writes two developer descriptions, Power as field 0 (uint16) and Steps as field 1
// (uint32), then one record with the case's fields. Sample 0 then shows which value wins a
// channel.
TEST(FitReader, record_fields_map_onto_channels)
{
    struct Case {
        char const* what;
        std::vector<FieldDef> fields;
        Bytes content;
        std::vector<DeveloperFieldDef> developer;
        std::function<std::optional<double>(Sample const&)> channel;
        std::optional<double> expected;
    };
    auto speed = [](Sample const& s) { return s.speed; };
    auto cadence = [](Sample const& s) { return s.cadence; };
    auto power = [](Sample const& s) { return s.power; };
    FieldDef const ts = record::timestamp;
    Bytes const t = u32(fit_time(T0));
    // enhanced_speed 5.2 beats speed 5.0 in either order. Altitude (120 + 500) × 5 gives 120.
    // Fractional cadence adds 32/128 = 0.25, or gives 64/128 = 0.5 on its own. Profile power 240
    // beats developer Power 250. Latitude is semicircles × 180 / 2^31, so 2^30 gives 90 and −2^29
    // gives −45.
    Case cases[] = {
        { "enhanced speed after speed", { ts, record::speed, record::enhanced_speed }, cat({ t, u16(5000), u32(5200) }), {}, speed, 5.2 },
        { "enhanced speed before speed", { ts, record::enhanced_speed, record::speed }, cat({ t, u32(5200), u16(5000) }), {}, speed, 5.2 },
        { "altitude alone", { ts, record::altitude }, cat({ t, u16((120 + 500) * 5) }), {}, [](Sample const& s) { return s.ele; }, 120 },
        { "cadence and fraction", { ts, record::cadence, record::fractional_cadence }, cat({ t, u8(80), u8(32) }), {}, cadence, 80.25 },
        { "fraction alone", { ts, record::fractional_cadence }, cat({ t, u8(64) }), {}, cadence, 0.5 },
        { "profile power after developer Power", { ts, record::power }, cat({ t, u16(240), u16(250) }), { { 0, 2, 0 } }, power, 240 },
        { "developer Power alone", { ts }, cat({ t, u16(250) }), { { 0, 2, 0 } }, power, 250 },
        { "developer Steps", { ts }, cat({ t, u32(1234) }), { { 1, 4, 0 } }, [](Sample const& s) { return s.steps; }, 1234 },
        { "latitude 2^30", { ts, record::position_lat }, cat({ t, s32(1 << 30) }), {}, [](Sample const& s) { return s.lat; }, 90 },
        { "latitude -2^29", { ts, record::position_lat }, cat({ t, s32(-(1 << 29)) }), {}, [](Sample const& s) { return s.lat; }, -45 },
        { "invalid heart rate", { ts, record::heart_rate }, cat({ t, u8(0xFF) }), {}, [](Sample const& s) { return s.hr; }, std::nullopt },
    };
    for (auto const& c : cases) {
        FitBuilder b;
        describe_developer_field(b, 0, 0, 0x84, "Power");
        describe_developer_field(b, 0, 1, 0x86, "Steps");
        b.define(0, 20, c.fields, c.developer).data(0, c.content);
        auto track = parse(b.finish().bytes());
        ASSERT_TRUE(track) << c.what;
        ASSERT_EQ(track->samples.size(), 1u) << c.what;
        EXPECT_EQ(c.channel(track->samples[0]), c.expected) << c.what;
    }
}

TEST(FitReader, relative_time_stamps_give_way_to_absolute_ones)
{
    // Writes a timed record on local 0 or an untimed one on local 1. Heart rates count up from
    // 100, so each sample can be traced back to its record.
    auto file = [](std::vector<std::optional<uint32_t>> const& times) {
        FitBuilder b;
        b.define(0, 20, { record::timestamp, record::heart_rate }).define(1, 20, { record::heart_rate });
        uint8_t hr = 100;
        for (auto time : times) {
            if (time)
                b.data(0, cat({ u32(*time), u8(hr++) }));
            else
                b.data(1, u8(hr++));
        }
        return b.finish().bytes();
    };
    // Times 1000 and 1001 read as device-relative. Once an absolute time appears, the relative
    // records before it are dropped, so the first sample has heart rate 102 and the start is T0.
    auto mixed = parse(file({ 1000, 1001, fit_time(T0), std::nullopt, fit_time(T0 + 2) }));
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->samples.size(), 3u);
    EXPECT_EQ(mixed->startUnix, double(T0));
    EXPECT_EQ(mixed->samples[0].hr, 102);
    EXPECT_EQ(mixed->samples[1].t, 1.0); // no time stamp: its position
    EXPECT_EQ(mixed->samples[2].t, 2.0);

    // With only relative times there is no start, and times count from the first record: 1003 −
    // 1000 = 3.
    auto relative = parse(file({ 1000, 1003 }));
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->startUnix);
    ASSERT_EQ(relative->samples.size(), 2u);
    EXPECT_EQ(relative->samples[1].t, 3.0);

    // With no times at all, each sample's time is its index.
    auto untimed = parse(file({ std::nullopt, std::nullopt, std::nullopt }));
    ASSERT_TRUE(untimed);
    EXPECT_FALSE(untimed->startUnix);
    EXPECT_EQ(untimed->samples[2].t, 2.0);
}

// A one-hour ride, a record every ten minutes moving north, then a record
// read from damaged bytes: 64 years later, at 300 m/s.
Bytes ride_with_a_stray_record(bool with_session)
{
    // Local 0 holds timestamp, latitude, field 1 as a sint32 and speed. Seven records ten minutes
    // apart cover the hour.
    FitBuilder b;
    b.define(0, 20, { record::timestamp, record::position_lat, { 1, 4, 0x85 }, record::speed });
    for (int i = 0; i <= 6; ++i)
        b.data(0, cat({ u32(fit_time(T0 + 600 * i)), s32(536'870'912 + 100'000 * i), s32(1'000'000), u16(5'000) }));
    // The stray record is 2,027,039,628 s after T0 and has speed 60000.
    b.data(0, cat({ u32(fit_time(T0 + 2'027'039'628)), s32(536'870'912), s32(1'000'000), u16(60'000) }));
    // Session fields are timestamp, start_time and total_elapsed_time. 3,600,000 at scale 1000 is
    // 3600 s, so the session spans exactly the hour.
    if (with_session)
        b.define(1, 18, { { 253, 4, 0x86 }, { 2, 4, 0x86 }, { 7, 4, 0x86 } })
            .data(1, cat({ u32(fit_time(T0 + 3'600)), u32(fit_time(T0)), u32(3'600'000) }));
    return b.finish().bytes();
}

// Computes the CRC over everything but the last two bytes and writes it little-endian over the
// placeholder from finish. It fits a single finished file.
Bytes with_crc(Bytes bytes)
{
    uint16_t crc = fit_crc(std::span(bytes).first(bytes.size() - 2));
    bytes[bytes.size() - 2] = uint8_t(crc);
    bytes[bytes.size() - 1] = uint8_t(crc >> 8);
    return bytes;
}

// A stray record is dropped only when the file fails its CRC or ends cut short. Then the session
// span bounds the activity, or the busiest run of times when there is no session, leaving 7
// samples over 3600 s. With a valid CRC nothing is trimmed, and the duration reaches the stray
// record.
TEST(FitReader, a_damaged_tail_loses_records_dated_far_outside_the_activity)
{
    auto derived = [](Bytes const& bytes) {
        auto track = parse(bytes);
        EXPECT_TRUE(track) << (track ? "" : track.error().display());
        if (track)
            derive_track(*track, std::nullopt);
        return track ? *track : Track {};
    };
    auto session = ride_with_a_stray_record(true);
    auto no_session = ride_with_a_stray_record(false);
    auto cut = with_crc(session);
    // Removing the valid CRC and five more bytes cuts the session record short, so neither a CRC
    // nor a session is available.
    cut.resize(cut.size() - 2 - 5); // ends inside the session message
    struct Case {
        char const* name;
        Bytes bytes;
        size_t samples;
        double duration;
    } const cases[] = {
        { "bad CRC, session span", session, 7, 3'600 },
        { "bad CRC, no session: the busiest run of times", no_session, 7, 3'600 },
        { "cut inside the session: the busiest run of times", cut, 7, 3'600 },
        { "healthy file: never trimmed", with_crc(session), 8, 2'027'039'628 },
    };
    for (auto const& c : cases) {
        auto track = derived(c.bytes);
        EXPECT_EQ(track.samples.size(), c.samples) << c.name;
        EXPECT_EQ(track.duration, c.duration) << c.name;
        EXPECT_EQ(track.startUnix, double(T0)) << c.name;
        // In trimmed tracks the last sample is the seventh ride record, at 2^29 + 600,000
        // semicircles. The top speed stat is 5 m/s, not the stray's.
        if (track.samples.size() == 7) {
            EXPECT_NEAR(*track.samples[6].lat, (536'870'912 + 600'000) * 180.0 / 2'147'483'648.0, 1e-9) << c.name;
            auto top = std::find_if(track.stats.begin(), track.stats.end(), [](auto const& s) { return s.field == "speed"; });
            ASSERT_NE(top, track.stats.end()) << c.name;
            EXPECT_EQ(top->max, 5) << c.name;
        }
    }
}

TEST(FitReader, names_come_from_the_file_name)
{
    Bytes bytes = FitBuilder().define(0, 20, { record::heart_rate }).data(0, u8(90)).finish().bytes();
    std::pair<std::filesystem::path, std::string> cases[] = {
        { "/rides/Morning_Run.fit", "Morning_Run" },
        { "/rides/run.backup.fit", "run.backup" },
        { "/rides/.fit", ".fit" },
        { "/rides/a/..", ".." },
        { "/rides/caf\xE9.fit", "FIT activity" },
        { "", "FIT activity" },
    };
    for (auto const& [path, name] : cases) {
        auto track = parse(bytes, path);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->name, name) << path;
        EXPECT_EQ(track->source, TrackSource::Fit);
    }
}

// Record values the FIT SDK decoded from the same file.
TEST(FitReader, matches_the_reference_values_of_a_garmin_ride)
{
    // The CSV columns are clock time, heart rate, cadence, speed, distance, latitude and longitude
    // in semicircles, elevation and temperature; each sample is checked against the row with its
    // index.
    auto track = parse_fixture("garmin-fenix-5-bike.fit");
    ASSERT_TRUE(track);
    auto rows = read_csv("garmin-fenix-5-bike-records.csv");
    ASSERT_EQ(track->samples.size(), rows.size());
    ASSERT_TRUE(track->startUnix);
    for (size_t i = 0; i < rows.size(); ++i) {
        auto const& s = track->samples[i];
        auto const& r = rows[i];
        // "Mon Jun 12 09:09:22 PDT 2017": the ride is on one morning, UTC-7.
        int h = std::stoi(r[0].substr(11, 2)), m = std::stoi(r[0].substr(14, 2)), sec = std::stoi(r[0].substr(17, 2));
        double unix = 1497225600 + (h + 7) * 3600 + m * 60 + sec; // 2017-06-12T00:00:00Z
        // Sample times are offsets from startUnix, so adding them back must give the CSV's clock
        // time exactly.
        EXPECT_EQ(*track->startUnix + s.t, unix) << i;
        EXPECT_EQ(s.hr, cell(r[1])) << i;
        EXPECT_EQ(s.cadence, cell(r[2])) << i;
        EXPECT_DOUBLE_EQ(*s.speed, *cell(r[3])) << i;
        EXPECT_DOUBLE_EQ(*s.distance, *cell(r[4])) << i;
        // Reference positions are in semicircles, and × 180 / 2^31 gives degrees.
        EXPECT_DOUBLE_EQ(*s.lat, *cell(r[5]) * 180 / 2147483648.0) << i;
        EXPECT_DOUBLE_EQ(*s.lon, *cell(r[6]) * 180 / 2147483648.0) << i;
        EXPECT_DOUBLE_EQ(*s.ele, *cell(r[7])) << i;
        EXPECT_EQ(s.temp, cell(r[8])) << i;
    }
    EXPECT_EQ(track->sport, "cycling");
}

TEST(FitReader, matches_the_reference_values_of_compressed_speed_and_distance)
{
    auto bytes = read_fixture("compressed-speed-distance.fit");
    // The decoder gets a mutable byte copy, while parse_fit below reads the string.
    Bytes copy(bytes.begin(), bytes.end());
    auto decoded = decode_chain(copy);
    ASSERT_TRUE(decoded);
    std::vector<FitMessage const*> records;
    // Only records carrying heart rate or speed line up with the CSV rows.
    for (auto const& m : decoded->messages)
        if (m.global == 20 && (m.field("heart_rate") || m.field("speed")))
            records.push_back(&m);
    auto rows = read_csv("compressed-speed-distance-records.csv");
    ASSERT_EQ(records.size(), rows.size());
    auto number = [](FitMessage const& m, char const* name) -> std::optional<double> {
        auto const* v = m.field(name);
        return v ? numeric_value(*v) : std::nullopt;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        auto const& m = *records[i];
        auto const& r = rows[i];
        ASSERT_TRUE(m.field("timestamp"));
        // The CSV gives FIT seconds, so the Unix value is shifted back by the epoch offset.
        EXPECT_EQ(*unix_seconds(*m.field("timestamp")) - FIT_EPOCH_UNIX, *cell(r[0])) << i;
        EXPECT_EQ(number(m, "heart_rate"), cell(r[1])) << i;
        EXPECT_DOUBLE_EQ(*number(m, "speed"), *cell(r[2])) << i;
        EXPECT_DOUBLE_EQ(*number(m, "distance"), *cell(r[3])) << i;
        EXPECT_EQ(number(m, "cadence"), cell(r[4])) << i;
    }

    // A run with device-relative times: no start, and the steps of a foot sport.
    auto track = parse_fit("compressed-speed-distance.fit", bytes);
    ASSERT_TRUE(track);
    EXPECT_FALSE(track->startUnix);
    EXPECT_EQ(track->sport, "running");
    // The track holds one record more than the CSV, and its sample 2 is compared with row 1. Its
    // cadence is doubled because running is a foot sport.
    ASSERT_EQ(track->samples.size(), rows.size() + 1);
    EXPECT_EQ(track->samples[2].cadence, 2 * *cell(rows[1][4]));
}

// For each sample file the test checks the sample count and the sport. It also checks that a start
// time exists, that every time lies within the first day and what the highest lap index is.
TEST(FitReader, real_files_from_many_devices)
{
    struct Case {
        char const* file;
        size_t samples;
        std::optional<std::string> sport;
        uint32_t last_lap;
    } cases[] = {
        { "Activity.fit", 14, "running", 1 },
        { "activity-filecrc.fit", 14, "running", 1 },
        { "activity-unexpected-eof.fit", 14, "running", 1 },
        { "activity-settings-corruptheader.fit", 14, "running", 1 },
        { "activity-small-fenix2-run.fit", 2809, "running", 4 },
        { "coros-dura_mtb_20251118.fit", 7280, "cycling", 1 },
        { "developer-types-sample.fit", 3424, "running", 1 },
        { "event_timestamp.fit", 4376, "swimming", 47 },
        { "garmin-fr935-hrmtri_poolswim_chained-hr-segments.fit", 3964, "swimming", 17 },
        { "hammerhead-karoo2_sram-power_devfields.fit", 8356, "cycling", 3 },
        { "sample_mulitple_header.fit", 1773, "multisport", 5 },
        { "sdk_poolswim_lengths_small.fit", 24, "swimming", 5 },
        { "wahoo-elemnt-bolt_ride.fit", 1101, "cycling", 1 },
        { "zwift_virtualride_non-utf8-string.fit", 3646, "cycling", 7 },
    };
    for (auto const& c : cases) {
        auto track = parse_fixture(c.file);
        ASSERT_TRUE(track) << c.file << ": " << track.error().display();
        EXPECT_EQ(track->samples.size(), c.samples) << c.file;
        EXPECT_EQ(track->sport, c.sport) << c.file;
        EXPECT_TRUE(track->startUnix) << c.file;
        uint32_t last_lap = 0;
        for (auto const& s : track->samples) {
            EXPECT_GE(s.t, 0) << c.file;
            EXPECT_LT(s.t, 24 * 3600) << c.file;
            // A sample without a lap counts as 0, so the maximum is the last numbered lap.
            last_lap = std::max(last_lap, s.lapIndex.value_or(0));
        }
        EXPECT_EQ(last_lap, c.last_lap) << c.file;
    }
}

TEST(FitReader, pool_swim_takes_heart_rate_from_chained_hr_messages)
{
    auto track = parse_fixture("garmin-fr935-hrmtri_poolswim_chained-hr-segments.fit");
    ASSERT_TRUE(track);
    size_t with_hr = 0;
    double last_distance = 0;
    for (auto const& s : track->samples) {
        // Lengths add to the recorded distances instead of counting twice.
        EXPECT_GE(s.distance.value_or(0), last_distance - 1e-9) << s.t;
        if (s.hr) {
            ++with_hr;
            EXPECT_GT(*s.hr, 40);
            EXPECT_LT(*s.hr, 220);
        }
        // Every sample must have a distance, whether from its record or from pool lengths.
        ASSERT_TRUE(s.distance);
        last_distance = std::max(last_distance, *s.distance);
    }
    // The records carry no heart rate of their own; the strap's messages fill them.
    EXPECT_EQ(with_hr, track->samples.size());
    EXPECT_EQ(last_distance, 46 * 50.0); // 46 active lengths of a 50 m pool, 18 idle
    EXPECT_EQ(track->totals.get("calories"), 458);
}

TEST(FitReader, developer_power_and_totals_of_real_files)
{
    auto karoo = parse_fixture("hammerhead-karoo2_sram-power_devfields.fit");
    ASSERT_TRUE(karoo);
    // Sample 100 must carry power, which this file records in a developer field.
    EXPECT_TRUE(karoo->samples[100].power);

    auto run = parse_fixture("activity-small-fenix2-run.fit");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->totals.get("calories"), 516);
    EXPECT_GT(*run->samples[100].cadence, 120); // doubled: steps per minute
}

}
}
