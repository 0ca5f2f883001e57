/*
 * Tests track_to_json by parsing its text back, using ordered_json where key order matters. Absent
 * optionals are left out and present keys follow a fixed order. Non-finite numbers become null,
 * finite doubles read back bit for bit, and strings are escaped, with invalid UTF-8 replaced.
 */
#include "model/track_json.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// Lists keys in written order, which ordered_json keeps.
std::vector<std::string> keys_of(ordered_json const& object)
{
    std::vector<std::string> keys;
    for (auto const& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Sets only the plain fields plus one empty sample; the next test shows availableFields and stats
// are written even when empty.
tl::Track minimal_track()
{
    tl::Track track;
    track.name = "Session";
    track.source = tl::TrackSource::RaceBox;
    track.duration = 12.5;
    track.sampleCount = 1;
    track.samples.push_back({});
    return track;
}

}

TEST(TrackJson, leaves_out_what_is_absent_and_keeps_the_declared_order)
{
    auto json = ordered_json::parse(tl::track_to_json(minimal_track()));
    EXPECT_EQ(keys_of(json),
        (std::vector<std::string> {
            "name", "source", "duration", "sampleCount", "availableFields", "stats", "samples" }));
    EXPECT_EQ(json["source"], "racebox");

    tl::Track full = minimal_track();
    full.totals.set("steps", 10);
    full.totals.set("calories", 5);
    full.startUnix = 1.7e9;
    full.bounds = tl::Bounds { 1, 2, 179, 181 };
    full.availableFields = { "hr" };
    full.stats.push_back({ "hr", 90, 150, 120.5 });
    full.laps.push_back({ 1, 0, 12.5, 12.5, true });
    full.bestLap = 1;
    full.startFinish = tl::Gate { { 1, 2 }, { 3, 4 } };
    full.sport = "cycling";
    auto all = ordered_json::parse(tl::track_to_json(full));
    // totals is written first, ahead of name, yet its own keys come out sorted, calories before
    // steps.
    EXPECT_EQ(keys_of(all),
        (std::vector<std::string> { "totals", "name", "source", "startUnix", "duration", "sampleCount", "bounds",
            "availableFields", "stats", "samples", "laps", "bestLap", "startFinish", "sport" }));
    EXPECT_EQ(keys_of(all["totals"]), (std::vector<std::string> { "calories", "steps" }));
    EXPECT_EQ(keys_of(all["bounds"]), (std::vector<std::string> { "minLat", "maxLat", "minLon", "maxLon" }));
    EXPECT_EQ(keys_of(all["stats"][0]), (std::vector<std::string> { "field", "min", "max", "avg" }));
    EXPECT_EQ(
        keys_of(all["laps"][0]), (std::vector<std::string> { "index", "startT", "endT", "duration", "isComplete" }));
    EXPECT_EQ(all["startFinish"].dump(), R"({"a":{"lat":1,"lon":2},"b":{"lat":3,"lon":4}})");
}

TEST(TrackJson, writes_samples_with_t_first_channels_in_field_order_then_extras)
{
    tl::Track track = minimal_track();
    tl::Sample& s = track.samples[0];
    s.t = 0.1;
    s.hr = 140;
    EXPECT_NE(tl::track_to_json(track).find(R"("samples":[{"t":0.1,"hr":140}])"), std::string::npos);

    // A NaN inside a vector becomes null in place, keeping three entries. lat goes before hr
    // though set later, and extras follow every named channel in sorted order, so _a precedes _b.
    s.accel = tl::Vec3 { 1, NAN, 2 };
    s.gforce = 1.2;
    s.lapIndex = 3;
    s.deltaToBest = -0.5;
    s.extras.set("_b", 2);
    s.extras.set("_a", std::numeric_limits<double>::infinity());
    s.lat = 45.5;
    auto text = tl::track_to_json(track);
    EXPECT_NE(text.find(R"({"t":0.1,"lat":45.5,"hr":140,"accel":[1,null,2],"gforce":1.2,"lapIndex":3,)"
                        R"("deltaToBest":-0.5,"_a":null,"_b":2})"),
        std::string::npos)
        << text;
}

TEST(TrackJson, numbers_read_back_exactly_and_non_finite_become_null)
{
    tl::Track track = minimal_track();
    // These cover values with no short exact decimal, tiny magnitudes down to the smallest
    // subnormal, the largest finite double, a large value with a fraction, and 1e21.
    double const values[] = { 0.1, 1.0 / 3, 1e-300, 5e-324, 1.7976931348623157e308, 123456789012345.67, 1e21 };
    for (double v : values) {
        tl::Sample s;
        s.t = v;
        track.samples.push_back(s);
    }
    track.duration = NAN;
    track.startUnix = -std::numeric_limits<double>::infinity();
    auto json = nlohmann::json::parse(tl::track_to_json(track));
    EXPECT_TRUE(json["duration"].is_null());
    EXPECT_TRUE(json["startUnix"].is_null());
    // Index i + 1 skips the minimal track's own sample; comparing bit patterns proves the round
    // trip is exact, not merely close.
    for (size_t i = 0; i < std::size(values); ++i) {
        double back = json["samples"][i + 1]["t"].get<double>();
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(values[i])) << values[i];
    }
    // 0.1 must come out in its shortest form, and negative zero below keeps its sign.
    EXPECT_NE(tl::track_to_json(track).find(R"("t":0.1})"), std::string::npos);
    track.samples[0].t = -0.0;
    EXPECT_NE(tl::track_to_json(track).find(R"({"t":-0})"), std::string::npos);
}

TEST(TrackJson, escapes_names_and_replaces_invalid_utf8)
{
    struct Case {
        std::string name;
        std::string written;
    };
    Case const cases[] = {
        { "plain", R"("plain")" },
        { "quote \" back \\ slash", R"("quote \" back \\ slash")" },
        { "tab\tnl\ncr\r\x01\x1f", R"("tab\tnl\ncr\r\u0001\u001f")" },
        { "caf\xC3\xA9 \xF0\x9F\x9A\xB4", "\"caf\xC3\xA9 \xF0\x9F\x9A\xB4\"" },
        { "bad \xC3 end", "\"bad \xEF\xBF\xBD end\"" },
        { "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"" }, // a surrogate
        { "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"" }, // overlong '/'
        { "cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\"" },
    };
    for (auto const& c : cases) {
        tl::Track track = minimal_track();
        track.name = c.name;
        auto text = tl::track_to_json(track);
        EXPECT_NE(text.find("\"name\":" + c.written + ","), std::string::npos) << text;
        auto parsed = nlohmann::json::parse(text);
        EXPECT_TRUE(parsed["name"].is_string());
    }
}

TEST(TrackJson, long_tracks_join_their_pieces_in_order)
{
    tl::Track track = minimal_track();
    track.samples.clear();
    // Going by the test name, this many samples makes the writer build in pieces; checking every t
    // and the sparse extra shows nothing is lost or reordered.
    for (int i = 0; i < 120'001; ++i) {
        tl::Sample s;
        s.t = i * 0.25;
        if (i % 7 == 0)
            s.extras.set("_n", i);
        track.samples.push_back(s);
    }
    track.sampleCount = track.samples.size();
    auto json = nlohmann::json::parse(tl::track_to_json(track));
    auto const& samples = json["samples"];
    ASSERT_EQ(samples.size(), track.samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i]["t"].get<double>(), i * 0.25) << i;
        ASSERT_EQ(samples[i].contains("_n"), i % 7 == 0) << i;
    }
}
