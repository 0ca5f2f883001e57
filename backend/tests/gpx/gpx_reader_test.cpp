/*
 * Tests the GPX reader from its text helpers up: the nesting-depth guard, comment stripping, the
 * text repairs used when the XML parser refuses a file, extension value lookup and ISO 8601 time
 * parsing. It then checks parse_gpx's rules for names, times, out-of-range points and
 * sport-dependent cadence. parse_gpx first parses the text as given and, if the parser refuses it,
 * parses a repaired copy; values the repair strips, such as GPX 1.0 speed, are still recovered by
 * a scan of the raw text. Exports from several apps pin exact values.
 */
#include "fixture_file.h"
#include "parse/gpx/gpx_document.h"
#include "parse/gpx/gpx_extensions.h"
#include "parse/gpx/gpx_text.h"
#include "parse/readers.h"

#include <gtest/gtest.h>

using namespace tl;

namespace {

// Wraps points in one trkseg of one trk. track_head goes before the segment and can hold elements
// such as a name or type.
std::string gpx_text(std::string_view points, std::string_view track_head = "", std::string_view version = "1.1")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"" + std::string(version)
        + "\" creator=\"t\"><trk>" + std::string(track_head) + "<trkseg>" + std::string(points)
        + "</trkseg></trk></gpx>";
}

// The default path's stem becomes the track name when the file gives none.
Track parse_ok(std::string_view text, char const* path = "/rides/Morning ride.gpx")
{
    auto track = parse_gpx(path, text);
    EXPECT_TRUE(track) << (track ? "" : track.error().display());
    return track ? *track : Track {};
}

// gpx, trk, trkseg and trkpt already make depth 4, so the loop adds depth - 4 e levels;
// nested(256) is 4 + 252 deep. The comment holds unclosed tags that would count if comments were
// not stripped first.
std::string nested(size_t depth)
{
    std::string open, close;
    for (size_t i = 4; i < depth; ++i) {
        open += "<e>";
        close = "</e>" + close;
    }
    return "<gpx version=\"1.1\"><!-- <a><b><c> --><trk><trkseg><trkpt lat=\"1\" lon=\"2\">" + open + close
        + "</trkpt></trkseg></trk></gpx>";
}

}

TEST(GpxText, guards_nesting_depth)
{
    // Self-closing tags add no level, and the declaration and DOCTYPE are not counted, but a
    // trailing < still counts as an opening.
    EXPECT_EQ(gpx::xml_nesting_depth("<a><b/><c>x</c></a>"), 2u);
    EXPECT_EQ(gpx::xml_nesting_depth("<?xml?><!DOCTYPE x><a><"), 2u);
    // <!--> is removed on its own, keeping b. The x comment is removed, and an unterminated
    // comment drops the rest of the text.
    EXPECT_EQ(gpx::strip_xml_comments("a<!-->b<!-- x -->c<!-- open"), "abc");
    EXPECT_EQ(gpx::xml_nesting_depth(gpx::strip_xml_comments(nested(256))), 256u);
    EXPECT_TRUE(parse_gpx("a.gpx", nested(256)));
    // 256 levels parse; 257 are refused with a depth error.
    EXPECT_EQ(parse_gpx("a.gpx", nested(257)).error().display(), "failed to parse gpx: GPX nested too deeply");
}

TEST(GpxText, repairs_the_text_for_the_second_parse)
{
    // The encoding declaration is dropped, and lon and maxlon of 180, spaces allowed, become -180
    // while other attributes stay. url, urlname, course and speed elements are removed with their
    // content; speedx only shares a prefix and is kept.
    EXPECT_EQ(gpx::repair_gpx_text("<?xml version='1.0' encoding='cp1252'?><b maxlon=\"180\" lon=\" 180 \" x=\"180\">"
                                   "<url/><urlname>n</urlname><course>1</course>k<speed >2</speed><speedx/></b>"),
        "<?xml version='1.0' ?><b maxlon=\"-180\" lon=\"-180\" x=\"180\">k<speedx/></b>");
    // Bytes invalid in UTF-8 are read as Windows-1252 and re-encoded, each becoming a two- or
    // three-byte UTF-8 sequence.
    EXPECT_EQ(gpx::repair_gpx_text("\x80\xA3"), "\xE2\x82\xAC\xC2\xA3");
    EXPECT_EQ(gpx::repair_gpx_text("<speed>1"), "<speed>1"); // no closing tag: left alone
}

TEST(GpxText, finds_extension_values_under_any_prefix)
{
    using gpx::find_extension_value;
    // Names match after any namespace prefix and regardless of case, and spaces around the number
    // are ignored.
    EXPECT_EQ(find_extension_value("<trkpt><gpxtpx:hr>152</gpxtpx:hr>", "hr"), 152);
    EXPECT_EQ(find_extension_value("<trkpt><ns3:HR> 152 </ns3:HR>", "hr"), 152);
    EXPECT_FALSE(find_extension_value("<trkpt><hr/>", "hr"));
    // Self-closing and non-numeric elements are skipped until a value parses. NaN parses but
    // yields nothing, so the later 150 is never reached, while a name merely starting with hr
    // never matches.
    EXPECT_EQ(find_extension_value("<trkpt><hr/><hr>abc</hr><x:hr>150</x:hr>", "hr"), 150);
    EXPECT_FALSE(find_extension_value("<trkpt><hr>NaN</hr><hr>150</hr>", "hr"));
    EXPECT_FALSE(find_extension_value("<trkpt><hrx>150</hrx>", "hr"));
    // One entry per trkpt, self-closing ones included. Cadence, temperature and power are read
    // under several element names; where cad and atemp appear first, they win over cadence and
    // temp.
    auto entries = gpx::scan_trkpt_extensions(
        "<trkpt lat=\"1\" lon=\"1\"/><trkpt><cadence>80</cadence><temp>20</temp><PowerInWatts>200</PowerInWatts>"
        "</trkpt><trkpt><cad>81</cad><cadence>80</cadence><atemp>21</atemp><temp>20</temp><power>201</power></trkpt>");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[0].cadence);
    EXPECT_EQ(entries[1].cadence, 80);
    EXPECT_EQ(entries[1].temperature, 20);
    EXPECT_EQ(entries[1].power, 200);
    EXPECT_EQ(entries[2].cadence, 81);
    EXPECT_EQ(entries[2].temperature, 21);
    EXPECT_EQ(entries[2].power, 201);
}

TEST(GpxReader, retries_with_repairs_when_the_parser_refuses)
{
    // Windows-1252 bytes under a declaration the parser does not take.
    std::string latin = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><gpx version=\"1.1\"><trk><name>\xA3"
                        "5 ride</name><trkseg><trkpt lat=\"1\" lon=\"180\"/></trkseg></trk></gpx>";
    // The first parse refuses the declared encoding. The retry decodes the name's byte as
    // Windows-1252 and also turns lon 180 into -180.
    auto track = parse_ok(latin);
    EXPECT_EQ(track.name, "\xC2\xA3" "5 ride");
    EXPECT_EQ(track.samples[0].lon, -180);
    // A GPX 1.0 point whose speed the retry removes still has it from the scan.
    auto old = parse_ok(gpx_text("<trkpt lat=\"1\" lon=\"180\"><course>90</course><speed>4.5</speed></trkpt>", "", "1.0"));
    EXPECT_EQ(old.samples[0].speed, 4.5);
    EXPECT_EQ(old.samples[0].lon, -180);
    // When both parses fail, the first parse's message is given.
    EXPECT_EQ(parse_gpx("a.gpx", gpx_text("<trkpt lat=\"1\" lon=\"2\">", "", "2.0")).error().display(),
        "failed to parse gpx: error while parsing XML");
    EXPECT_EQ(parse_gpx("a.gpx", gpx_text("", "", "2.0")).error().display(),
        "failed to parse gpx: unknown GPX version: `2.0`");
    // A point without lon and an unreadable time are errors, not skipped points.
    EXPECT_EQ(parse_gpx("a.gpx", gpx_text("<trkpt lat=\"1\"/>")).error().display(),
        "failed to parse gpx: invalid element, `trkpt` lacks required attribute `lon`");
    EXPECT_EQ(parse_gpx("a.gpx", gpx_text("<trkpt lat=\"1\" lon=\"2\"><time>yesterday</time></trkpt>")).error().display(),
        "failed to parse gpx: error trying to parse ISO8601 formatted date");
}

TEST(GpxReader, drops_pause_markers_outside_the_coordinate_range)
{
    // Two of the fixture's six points lie outside the coordinate range and are dropped; the kept
    // points keep their own times, so the jump from 10 s to 305 s remains.
    auto bytes = read_test_file("gpx/fixtures/pause_markers.gpx");
    ASSERT_FALSE(bytes.empty());
    auto track = parse_ok(bytes);
    ASSERT_EQ(track.samples.size(), 4u);
    EXPECT_EQ(track.name, "Lunch walk");
    EXPECT_EQ(*track.startUnix, 1717243200);
    double t[] = { 0, 10, 305, 315 };
    double lat[] = { 46.5, 46.5001, 46.5002, 46.5003 };
    double hr[] = { 100, 105, 110, 115 }; // the markers' extension values go with them
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(track.samples[j].t, t[j]) << j;
        EXPECT_EQ(track.samples[j].lat, lat[j]) << j;
        EXPECT_EQ(track.samples[j].hr, hr[j]) << j;
    }
    // With OutOfRange::Drop the document lists the dropped point indices and splits the segment
    // where they were.
    auto document = gpx::read_gpx_document(bytes, gpx::OutOfRange::Drop);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->dropped, (std::vector<size_t> { 2, 3 }));
    ASSERT_EQ(document->tracks[0].segments.size(), 2u); // the pause ends the segment
    EXPECT_EQ(document->tracks[0].segments[1].size(), 2u);

    // Nothing usable left: the parser's own message, as before.
    EXPECT_EQ(parse_gpx("a.gpx", gpx_text("<trkpt lat=\"100\" lon=\"0\"/><trkpt lat=\"200\" lon=\"0\"/>")).error().display(),
        "failed to parse gpx: invalid `latitude`: must be between `-90 and 90`. Actual value: `100`");
    // Out of range and truly broken in one file: the broken point still fails it.
    EXPECT_EQ(parse_gpx("a.gpx", gpx_text("<trkpt lat=\"100\" lon=\"0\"/><trkpt lat=\"1\" lon=\"x\"/>")).error().display(),
        "failed to parse gpx: invalid `latitude`: must be between `-90 and 90`. Actual value: `100`");
    // A single out-of-range point among valid ones is dropped, leaving one sample.
    EXPECT_EQ(parse_ok(gpx_text("<trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"3\" lon=\"400\"/>")).samples.size(), 1u);
}

TEST(GpxReader, times_thousands_of_years_apart)
{
    // Times need not increase: t is seconds after the first timed point, so a year-6000 time gives
    // a huge t, and a later 2020 time gives 1.25 - 0.5 = 0.75.
    auto track = parse_ok(gpx_text("<trkpt lat=\"1\" lon=\"1\"><time>2020-01-01T00:00:00.5Z</time></trkpt>"
                                   "<trkpt lat=\"1\" lon=\"1\"><time>6000-01-01T00:00:00Z</time></trkpt>"
                                   "<trkpt lat=\"1\" lon=\"1\"><time>2020-01-01T00:00:01.25Z</time></trkpt>"));
    EXPECT_EQ(*track.startUnix, 1577836800.5);
    EXPECT_EQ(track.samples[1].t, 125596655999.5);
    EXPECT_EQ(track.samples[2].t, 0.75);
}

TEST(GpxReader, reads_iso_8601_times)
{
    using gpx::parse_gpx_time;
    // Offsets are subtracted to reach UTC: 10:00 at +02:00 is 1682935200 - 7200 = 1682928000, and
    // -01:30 adds 5400. A missing zone counts as UTC and seconds may be left out. Basic forms
    // without separators and hour-only offsets are read, and the fraction goes into nanos.
    struct Case {
        char const* text;
        int64_t seconds;
        int32_t nanos;
    } cases[] = {
        { "2023-05-01T10:00:00Z", 1682935200, 0 },
        { " 2023-05-01T10:00:00.25+02:00 ", 1682928000, 250'000'000 },
        { "2023-05-01T10:00:00-0130", 1682940600, 0 },
        { "2023-05-01T10:00", 1682935200, 0 },
        { "20230501T100000Z", 1682935200, 0 },
        { "20230501T1000+01", 1682931600, 0 },
    };
    for (auto const& c : cases) {
        auto t = parse_gpx_time(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->seconds, c.seconds) << c.text;
        EXPECT_EQ(t->nanos, c.nanos) << c.text;
    }
    // An impossible date, a date alone, hour 25, free text and trailing characters all fail.
    for (char const* bad : { "2023-02-29T00:00:00Z", "2023-05-01", "2023-05-01T25:00:00Z", "yesterday", "2023-05-01T10:00:00Zx" })
        EXPECT_FALSE(parse_gpx_time(bad)) << bad;
}

TEST(GpxReader, applies_the_point_and_time_rules)
{
    // Point 0 sits at 0,0 and gets no position, while point 1 at lat 0 keeps its. Times of
    // 1980-01-06 are ignored, so those points get t 0. The start comes from point 1 at
    // 08:00:00.5Z, which puts point 3 at 08:00:02Z at 1.5 s. The Trail Running type doubles
    // cadence, 85 to 170.
    auto track = parse_ok(gpx_text("<trkpt lat=\"0\" lon=\"0\"><time>1980-01-06T00:00:00Z</time></trkpt>"
                              "<trkpt lat=\"0\" lon=\"10\"><ele>5</ele><time>2023-05-01T10:00:00.5+02:00</time>"
                              "<extensions><cad>85</cad></extensions></trkpt>"
                              "<trkpt lat=\"1\" lon=\"10\"><time>1980-01-06T00:00:00Z</time></trkpt>"
                              "<trkpt lat=\"1\" lon=\"10\"><time>2023-05-01T08:00:02Z</time></trkpt>",
        "<type>Trail Running</type>"));
    EXPECT_EQ(track.name, "Morning ride");
    EXPECT_EQ(track.source, TrackSource::Gpx);
    EXPECT_DOUBLE_EQ(*track.startUnix, 1682928000.5);
    ASSERT_EQ(track.samples.size(), 4u);
    EXPECT_FALSE(track.samples[0].lat);
    EXPECT_EQ(track.samples[0].t, 0);
    EXPECT_EQ(track.samples[1].lon, 10);
    EXPECT_EQ(track.samples[1].lat, 0);
    EXPECT_EQ(track.samples[1].cadence, 170);
    EXPECT_EQ(track.samples[2].t, 0); // the 1980 time is dropped
    EXPECT_EQ(track.samples[3].t, 1.5);

    // Without times, t is the point's index. Under cycling, cadence stays 85, and a name element
    // wins over the file name.
    auto untimed = parse_ok(gpx_text("<trkpt lat=\"1\" lon=\"1\"/><trkpt lat=\"2\" lon=\"2\"/><trkpt lat=\"3\" lon=\"3\">"
                                "<cad>85</cad></trkpt>",
        "<name>Loop</name><type>cycling</type>"));
    EXPECT_EQ(untimed.name, "Loop");
    EXPECT_FALSE(untimed.startUnix);
    EXPECT_EQ(untimed.samples[2].t, 2);
    EXPECT_EQ(untimed.samples[2].cadence, 85);
    // A path with no file stem falls back to a default name.
    EXPECT_EQ(parse_ok(gpx_text("<trkpt lat=\"1\" lon=\"1\"/>"), "/").name, "GPX track");
}

TEST(GpxReaderFixtures, real_files)
{
    // Exports from several apps pin namespaced extensions, long decimals kept exactly, sub-second
    // times, GPX 1.0 speed and power nested in an unexpected place.
    auto garmin = parse_ok(read_fixture("gpx/garminconnect_ns3-atemp-hr_long-decimals.gpx"));
    EXPECT_EQ(garmin.name, "Boulder Cycling");
    ASSERT_EQ(garmin.samples.size(), 68u);
    EXPECT_DOUBLE_EQ(*garmin.startUnix, 1673892146);
    EXPECT_DOUBLE_EQ(*garmin.samples[0].lat, 40.18894976936280727386474609375);
    EXPECT_EQ(garmin.samples[0].hr, 82);
    EXPECT_EQ(garmin.samples[0].temp, 2);
    EXPECT_EQ(garmin.samples.back().t, 298);

    auto babel = parse_ok(read_fixture("gpx/gpsbabel_gpx10_subsecond-time_speed-fix.gpx"), "x/gpsbabel.gpx");
    EXPECT_EQ(babel.name, "gpsbabel");
    ASSERT_EQ(babel.samples.size(), 5u);
    EXPECT_NEAR(babel.samples[1].t, 0.2, 1e-9);
    EXPECT_EQ(babel.samples[0].speed, 13.8181);

    auto strava = parse_ok(read_fixture("gpx/strava_run_gpxx-temperature+gpxdata-cadence.gpx"));
    ASSERT_EQ(strava.samples.size(), 4040u);
    EXPECT_EQ(strava.name, "Stage O Vercors : Pose proba");
    EXPECT_EQ(strava.samples[0].cadence, 43); // numeric type: no foot-sport doubling
    EXPECT_EQ(strava.samples[0].ele, 1299);

    auto open = parse_ok(read_fixture("gpx/opentracks_tpx-v2_power-nested-incorrectly_multiseg.gpx"));
    ASSERT_EQ(open.samples.size(), 5u);
    EXPECT_EQ(open.samples[1].hr, 69);
    EXPECT_EQ(open.samples[1].power, 50);
    EXPECT_EQ(open.samples[1].speed, 5);

    auto lake = parse_ok(read_fixture("gpx/cerknicko-jezero.gpx"));
    EXPECT_EQ(lake.samples.size(), 296u);
    EXPECT_EQ(lake.samples.back().t, 7190);
    EXPECT_EQ(lake.samples[0].ele, 542.320923);

    EXPECT_EQ(parse_ok(read_fixture("gpx/track-with-empty-segment.gpx")).samples.size(), 9u);
    for (char const* file : { "gpx/gpx1.0_with_all_fields.gpx", "gpx/gpx1.1_with_all_fields.gpx" }) {
        auto all = parse_ok(read_fixture(file));
        EXPECT_EQ(all.name, "example name t") << file;
        ASSERT_EQ(all.samples.size(), 1u) << file;
        EXPECT_EQ(all.samples[0].ele, 11.1) << file;
    }
    // Files with only routes or waypoints are an error, not an empty track.
    for (char const* file :
        { "gpx/route.gpx", "gpx/unicode_with_bom.gpx", "gpx/gpx_with_garmin_extension.gpx", "gpx/gpx1.1_with_extensions.gpx" })
        EXPECT_EQ(parse_gpx(file, read_fixture(file)).error().display(),
            "no telemetry found: GPX has no track points (routes/waypoints only)")
            << file;
}
