/*
 * Tests parse_file, which opens a file, picks a reader by lower-cased extension, then sorts and
 * summarises the returned track. The fixture swaps every reader for a stub that records which
 * reader ran and with what, and returns a preset result. Routing and post-processing can then be
 * checked without real parsing. A last test runs the real readers on fixture files.
 */
#include "parse_file.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class ParseFile : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tl-parse-file-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_dir = pattern;
        // This reader is handed a name rather than bytes; the cases show it is the file stem, or a
        // fixed default name when the stem is not valid UTF-8.
        m_readers.gpmf = [this](tl::InputFile const&, std::string name) {
            m_called = "gpmf:" + name;
            return m_result;
        };
        // Byte readers record the file content, which file() writes as "bytes" by default, so a
        // call shows up as for example gpx:bytes.
        auto bytes_reader = [this](char const* which) {
            return [this, which](fs::path const&, std::string_view bytes) {
                m_called = std::string(which) + ":" + std::string(bytes);
                return m_result;
            };
        };
        m_readers.gpx = bytes_reader("gpx");
        m_readers.fit = bytes_reader("fit");
        m_readers.vbo = bytes_reader("vbo");
        m_readers.csv = bytes_reader("csv");
        tl::Track track;
        // Times are stored as 2, 0, 1 so a test can see the sort: first t becomes 0 and duration
        // 2; hr set on each sample makes it the only available field.
        for (double t : { 2.0, 0.0, 1.0 }) {
            tl::Sample s;
            s.t = t;
            s.hr = 100 + t;
            track.samples.push_back(s);
        }
        m_result = track;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path file(std::string const& name, std::string const& content = "bytes")
    {
        std::ofstream(m_dir / name) << content;
        return m_dir / name;
    }

    tl::ParseResult<tl::Track> parse(fs::path const& path) { return tl::parse_file(path, std::nullopt, m_readers); }

    fs::path m_dir;
    tl::ReaderTable m_readers;
    tl::ParseResult<tl::Track> m_result = std::unexpected(tl::ParseError::no_telemetry("unset"));
    std::string m_called;
};

}

TEST_F(ParseFile, chooses_the_reader_by_the_lower_cased_extension)
{
    struct Case {
        char const* name;
        char const* called;
    };
    // Only the last dot starts the extension, and the video reader gets everything before it, so
    // my.clip.MOV gives my.clip.
    Case const cases[] = {
        { "ride.GPX", "gpx:bytes" },
        { "a.b.Fit", "fit:bytes" },
        { "lap.vbo", "vbo:bytes" },
        { "log.CSV", "csv:bytes" },
        { "clip.Mp4", "gpmf:clip" },
        { "my.clip.MOV", "gpmf:my.clip" },
        { "bad\xff.mp4", "gpmf:GoPro clip" },
    };
    for (auto const& c : cases) {
        m_called.clear();
        auto track = parse(file(c.name));
        ASSERT_TRUE(track) << c.name << ": " << track.error().display();
        EXPECT_EQ(m_called, c.called);
        // Derivation ran: sorted and summarised.
        EXPECT_EQ(track->samples.front().t, 0);
        EXPECT_EQ(track->duration, 2);
        EXPECT_EQ(track->availableFields, std::vector<std::string> { "hr" });
    }
}

TEST_F(ParseFile, refuses_other_extensions_after_opening_the_file)
{
    struct Case {
        char const* name;
        char const* error;
    };
    // The type is empty for no dot, a name that is only a leading dot, a trailing dot, or an
    // extension that is not valid UTF-8.
    Case const cases[] = {
        { "notes.txt", "unsupported file type: txt" },
        { "archive.gpx.bak", "unsupported file type: bak" },
        { "data", "unsupported file type: " },
        { ".gpx", "unsupported file type: " },
        { "trailing.", "unsupported file type: " },
        { "odd.\xff", "unsupported file type: " },
        { "x.GpX2", "unsupported file type: gpx2" },
    };
    for (auto const& c : cases) {
        m_called.clear();
        auto track = parse(file(c.name));
        ASSERT_FALSE(track) << c.name;
        EXPECT_EQ(track.error().display(), c.error);
        EXPECT_EQ(m_called, "");
    }
    // A missing file gives an io error whatever its extension, showing the file is opened before
    // the extension is judged; a directory fails the same way.
    EXPECT_EQ(parse(m_dir / "missing.txt").error().display(), "io error: No such file or directory (os error 2)");
    EXPECT_EQ(parse(m_dir / "missing.gpx").error().display(), "io error: No such file or directory (os error 2)");
    fs::create_directory(m_dir / "folder.gpx");
    EXPECT_EQ(parse(m_dir / "folder.gpx").error().display(), "io error: Is a directory (os error 21)");
    // file_extension looks past a trailing slash or a final . component, but a final .. yields
    // none.
    EXPECT_EQ(tl::file_extension("/a/ride.GPX/"), "gpx");
    EXPECT_EQ(tl::file_extension("/a/ride.gpx/."), "gpx");
    EXPECT_EQ(tl::file_extension("/a/b.c/.."), "");
}

TEST_F(ParseFile, passes_reader_errors_on_and_refuses_empty_results)
{
    // A reader's own error is passed through unchanged, prefixed with that reader's name.
    m_result = std::unexpected(tl::ParseError::parse("gpx", "no track points"));
    EXPECT_EQ(parse(file("r.gpx")).error().display(), "failed to parse gpx: no track points");

    tl::Track same_time;
    for (int i = 0; i < 3; ++i) {
        tl::Sample s;
        s.t = 5;
        s.hr = 120;
        same_time.samples.push_back(s);
    }
    // Three samples at one time, like an empty track, give fewer than two distinct timestamps and
    // are refused for having no duration.
    m_result = same_time;
    EXPECT_EQ(parse(file("r.csv")).error().display(),
        "no telemetry found: activity has no duration (fewer than two distinct timestamps)");
    m_result = tl::Track {};
    EXPECT_EQ(parse(file("r.csv")).error().display(),
        "no telemetry found: activity has no duration (fewer than two distinct timestamps)");

    tl::Track times_only;
    for (int i = 0; i < 3; ++i) {
        tl::Sample s;
        s.t = i;
        times_only.samples.push_back(s);
    }
    m_result = times_only;
    // Distinct times with no channel set are refused unless the track has totals; setting calories
    // makes it acceptable.
    EXPECT_EQ(parse(file("r.fit")).error().display(), "no telemetry found: file has timestamps but no data channels");
    times_only.totals.set("calories", 300);
    m_result = times_only;
    EXPECT_TRUE(parse(file("r.fit")));
}

TEST(ParseFileFixtures, clip_named_by_its_stem_and_logger_laps_with_delta)
{
    fs::path const fixtures = TESSALOOM_FIXTURES;
    auto clip = tl::parse_file(fixtures / "gopro/karma.mp4", std::nullopt);
    ASSERT_TRUE(clip) << clip.error().display();
    EXPECT_EQ(clip->name, "karma");
    EXPECT_EQ(clip->source, tl::TrackSource::Gpmf);

    // AiM restarts its distance at every lap mark.
    auto aim = tl::parse_file(fixtures / "csv/aim-rs2_yamahaR6_imola_10hz.csv", std::nullopt);
    ASSERT_TRUE(aim) << aim.error().display();
    ASSERT_EQ(aim->laps.size(), 4u);
    EXPECT_EQ(aim->bestLap, 2u);
    std::optional<double> last_delta;
    for (auto const& s : aim->samples) {
        if (s.lapIndex == 2u && s.deltaToBest)
            last_delta = s.deltaToBest;
    }
    ASSERT_TRUE(last_delta);
    EXPECT_NEAR(*last_delta, aim->laps[2].duration - aim->laps[1].duration, 0.1);
}
