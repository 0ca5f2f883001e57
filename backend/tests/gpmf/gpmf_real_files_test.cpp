/*
 * Runs the GoPro telemetry parser on recorded camera data. The data is either a whole clip
 * fixture, or a raw gpmd track that the builder wraps into a minimal MP4 (ftyp, mdat, moov) and
 * writes into a temporary directory. The tests check the shared time base, the accelerometer's
 * axis orientation, and which GPS stream feeds positions. They also check that a clip stretched
 * past 4 GiB decodes exactly like the compact one. Position checks compare against a CSV that
 * another decoder produced from the same raw track, matching fixes purely by their order.
 */
#include "fixtures.h"
#include "mp4_builder.h"
#include "parse/readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace tl;
using namespace tl::test;

namespace {

ParseResult<Track> open_clip(std::filesystem::path const& path)
{
    // An open failure becomes an I/O ParseError, so callers see one result type. The parsed track
    // is always named "clip".
    auto file = InputFile::open(path);
    if (!file)
        return std::unexpected(ParseError::io(file.error()));
    return parse_gpmf(*file, "clip");
}

Track clip_of_raw_track(TempDir const& dir, std::string const& raw_name)
{
    // Every call writes the same clip.mp4 in dir, so each returned track must be fully parsed
    // before the next call overwrites the file. On a parse failure the test is marked failed but
    // keeps going with an empty Track.
    auto track = open_clip(dir.file("clip.mp4", make_clip(split_payloads(read_fixture(raw_name)))));
    EXPECT_TRUE(track.has_value()) << (track ? "" : track.error().display());
    return track ? *track : Track {};
}

// Averages each axis over only the samples that carry an accelerometer reading, so samples holding
// just GPS or gyro data do not pull the mean toward zero.
Vec3 mean_accel(Track const& track)
{
    Vec3 sum {};
    size_t count = 0;
    for (auto const& sample : track.samples) {
        if (!sample.accel)
            continue;
        for (int i = 0; i < 3; ++i)
            sum[i] += (*sample.accel)[i];
        ++count;
    }
    EXPECT_GT(count, 0u);
    return { sum[0] / count, sum[1] / count, sum[2] / count };
}

// One decoded row. lat, lon, ele and speed are parsed as numbers, while time and name keep the
// cell text, and name holds the stream kind the row was filtered by.
struct CsvFix {
    double lat, lon, ele, speed;
    std::string time, name;
};

// Positions another tool decoded from the same raw track.
std::vector<CsvFix> read_decoded_positions(std::string const& name, std::string const& kind)
{
    std::istringstream in(read_fixture(name));
    std::string line;
    // The first line is a header row and is discarded.
    std::getline(in, line);
    std::vector<CsvFix> fixes;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ','))
            cells.push_back(cell.substr(1, cell.size() - 2));
        // Column 5 names the stream, and only rows of the asked kind with at least 8 columns are
        // kept. They read lat, lon and ele from columns 0 to 2, time from 3 and speed from 7.
        if (cells.size() >= 8 && cells[5] == kind)
            fixes.push_back({ std::stod(cells[0]), std::stod(cells[1]), std::stod(cells[2]), std::stod(cells[7]), cells[3], cells[5] });
    }
    return fixes;
}

}

TEST(GpmfRealFiles, karma_clip_has_imu_and_temperature_on_one_time_base)
{
    auto track = open_clip(gopro_fixture("karma.mp4"));
    ASSERT_TRUE(track.has_value()) << track.error().display();
    EXPECT_EQ(track->source, TrackSource::Gpmf);
    EXPECT_EQ(track->name, "clip");
    EXPECT_EQ(track->sampleCount, track->samples.size());
    // The drone's own position streams are not camera GPS; the camera had no fix streams.
    EXPECT_FALSE(track->startUnix.has_value());
    ASSERT_GT(track->samples.size(), 500u);
    EXPECT_NEAR(track->samples.back().t, 13.0, 0.1);
    // Samples must be spaced exactly 0.02 s apart (50 per second) up to about 13 s, roughly 650
    // samples, so IMU and temperature share one time base.
    for (size_t i = 1; i < track->samples.size(); ++i)
        ASSERT_NEAR(track->samples[i].t - track->samples[i - 1].t, 0.02, 1e-9);
    size_t with_gyro = 0;
    for (auto const& sample : track->samples) {
        // Gyro readings are counted rather than required, so some samples may lack them. Every
        // sample must still carry a camera temperature and none may carry a position.
        with_gyro += sample.gyro.has_value();
        ASSERT_FALSE(sample.lat.has_value());
        ASSERT_TRUE(sample.extras.get("_camera_temp").has_value());
    }
    EXPECT_GT(with_gyro, 600u);
    EXPECT_NEAR(*track->samples.front().extras.get("_camera_temp"), 41.8359375, 1e-9);
    auto const g = mean_accel(*track);
    // Only Z is checked: the clip's mean acceleration should be about one g upward.
    EXPECT_NEAR(g[2], 9.8, 0.5);
}

// Every camera at rest must show gravity on +Z, whatever order its sensor
// stores the axes in: the HERO8 declares a negated Z and X ("zxY").
TEST(GpmfRealFiles, gravity_lands_on_z_for_every_camera)
{
    struct Case {
        char const* file;
        Vec3 expected;
        double tolerance;
    };
    // Expected means are per camera, measured at rest. A tolerance of 0.05 per axis catches any
    // swapped or negated axis, since a swap moves a component by several units.
    Case const cases[] = {
        { "gpmf-hero5.raw", { -0.91, 0.73, 9.97 }, 0.05 },
        { "gpmf-hero6.raw", { 0.20, 2.80, 9.77 }, 0.05 },
        // Tilted down at the grass, upright: Z still positive.
        { "hero8_gps5_grass_gpmd-track.raw", { -0.02, 8.03, 5.61 }, 0.05 },
        { "hero11_gps5+gps9_gpmd-track.raw", { -0.31, 0.74, 9.77 }, 0.05 },
        { "hero13_gps9-only_gpmd-track.raw", { -0.09, 0.44, 9.78 }, 0.05 },
    };
    TempDir dir;
    for (auto const& c : cases) {
        auto const g = mean_accel(clip_of_raw_track(dir, c.file));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(g[axis], c.expected[axis], c.tolerance) << c.file << " axis " << axis;
    }
}

TEST(GpmfRealFiles, cameras_without_a_good_fix_give_no_positions)
{
    TempDir dir;
    // Both raw tracks hold GPS streams without a usable fix, so neither a start time nor a single
    // position may come out.
    for (auto name : { "gpmf-hero6.raw", "hero8_gps5_grass_gpmd-track.raw" }) {
        auto track = clip_of_raw_track(dir, name);
        EXPECT_FALSE(track.startUnix.has_value()) << name;
        for (auto const& sample : track.samples)
            ASSERT_FALSE(sample.lat.has_value()) << name;
    }
    auto hero5 = clip_of_raw_track(dir, "gpmf-hero5.raw");
    EXPECT_EQ(hero5.startUnix, 1492450263.0); // GPSU 170417173103.000 at clip time 0
}

TEST(GpmfRealFiles, gps9_positions_match_another_decoder)
{
    struct Case {
        char const* raw;
        char const* csv;
        double start_unix; // the first GPS9 fix's own time
    };
    Case const cases[] = {
        { "hero11_gps5+gps9_gpmd-track.raw", "hero11_gps5+gps9_gopro2gpx-output.csv", 1736245982.1 },
        { "hero13_gps9-only_gpmd-track.raw", "hero13_gps9-only_gopro2gpx-output.csv", 1739099652.799 },
    };
    TempDir dir;
    for (auto const& c : cases) {
        auto const track = clip_of_raw_track(dir, c.raw);
        auto const expected = read_decoded_positions(c.csv, "GPS9");
        ASSERT_TRUE(track.startUnix.has_value());
        EXPECT_NEAR(*track.startUnix, c.start_unix, 1e-3) << c.raw;

        // Only samples carrying a position count as fixes. The i-th of them is compared with the
        // i-th GPS9 row, so the counts must match first.
        std::vector<Sample const*> fixes;
        for (auto const& sample : track.samples) {
            if (sample.lat)
                fixes.push_back(&sample);
        }
        ASSERT_EQ(fixes.size(), expected.size()) << c.raw;
        for (size_t i = 0; i < fixes.size(); ++i) {
            // 5e-8 degrees of latitude is about half a centimetre; elevation and speed allow 5e-4.
            ASSERT_NEAR(*fixes[i]->lat, expected[i].lat, 5e-8) << c.raw << " fix " << i;
            ASSERT_NEAR(*fixes[i]->lon, expected[i].lon, 5e-8) << c.raw << " fix " << i;
            ASSERT_NEAR(*fixes[i]->ele, expected[i].ele, 5e-4) << c.raw << " fix " << i;
            ASSERT_NEAR(*fixes[i]->speed, expected[i].speed, 5e-4) << c.raw << " fix " << i;
        }
    }
}

TEST(GpmfRealFiles, gps5_beside_gps9_is_not_used)
{
    TempDir dir;
    auto const track = clip_of_raw_track(dir, "hero11_gps5+gps9_gpmd-track.raw");
    auto const gps5 = read_decoded_positions("hero11_gps5+gps9_gopro2gpx-output.csv", "GPS5");
    // Pairs the i-th positioned sample with the i-th GPS5 row. More than 100 latitudes differing
    // beyond the GPS9 tolerance shows positions come from GPS9, not from the GPS5 stream beside
    // it.
    size_t differing = 0, i = 0;
    for (auto const& sample : track.samples) {
        if (sample.lat && i < gps5.size())
            differing += std::abs(*sample.lat - gps5[i++].lat) > 5e-8;
    }
    EXPECT_GT(differing, 100u);
}

// A clip over 4 GiB: 64-bit mdat, payloads beyond 4 GiB, moov at the end.
TEST(GpmfRealFiles, sparse_clip_over_4_gib_reads_like_the_small_one)
{
    TempDir dir;
    auto const payloads = split_payloads(read_fixture("hero11_gps5+gps9_gpmd-track.raw"));
    // 5ull << 30 is a 5 GiB mdat, so payloads at its end sit past the 32-bit offset range and need
    // co64 offsets. An empty path means the sparse file could not be written.
    auto const path = write_sparse_clip(dir.path() / "big.mp4", payloads, 5ull << 30);
    ASSERT_FALSE(path.empty());
    auto big = open_clip(path);
    ASSERT_TRUE(big.has_value()) << big.error().display();
    auto const small = clip_of_raw_track(dir, "hero11_gps5+gps9_gpmd-track.raw");

    // Exact equality: payloads reached through 64-bit offsets must decode to the same values as
    // the small clip's.
    EXPECT_EQ(big->startUnix, small.startUnix);
    ASSERT_EQ(big->samples.size(), small.samples.size());
    for (size_t i = 0; i < small.samples.size(); ++i) {
        ASSERT_EQ(big->samples[i].t, small.samples[i].t);
        ASSERT_EQ(big->samples[i].lat, small.samples[i].lat);
        ASSERT_EQ(big->samples[i].accel, small.samples[i].accel);
        ASSERT_EQ(big->samples[i].extras, small.samples[i].extras);
    }
}
