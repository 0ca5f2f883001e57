/*
 * Tests reverse_geocode with a fake geocoder that picks its reply by latitude. It covers cache-key
 * and number formatting, the coordinate range check, sharing one cached answer per rounded cell,
 * replacing unreadable cache entries, and handling of error statuses, non-JSON bodies and
 * ill-formed UTF-8. answer_of turns a success into a two-element array whose first element the
 * tests expect true only on a cache hit, and whose second element is the body text.
 */
#include "map_scene.h"
#include "maps/reverse_geocode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tl;
using namespace tl::testing;

namespace {

// The escaped quotes and backslash check that the body survives the cache and JSON round trip
// unchanged.
std::string const paris = R"({"address":{"road":"Rue de Rivoli","city":"Paris"},"note":"say \"hi\" \\ bye"})";

// Latitudes 10, 11 and 12 pick a 503, an HTML page and a body with ill-formed UTF-8. The trailing
// "&" keeps, for example, lat=100 from matching.
FakeReply geocoder(FakeRequest const& request)
{
    if (request.target.find("lat=10&") != std::string::npos)
        return { 503, "busy" };
    if (request.target.find("lat=11&") != std::string::npos)
        return { 200, "<html>rate limited</html>" };
    if (request.target.find("lat=12&") != std::string::npos)
        return { 200, "{\"name\":\"caf\xC3\" , \"x\":\"\xFF\xFE\"}" };
    return { 200, paris };
}

nlohmann::json answer_of(std::expected<std::string, std::string> const& result)
{
    // Error texts become JSON strings, so successes and failures compare the same way.
    return result ? nlohmann::json::parse(*result) : nlohmann::json(result.error());
}

}

TEST(ReverseGeocode, keys_numbers_and_texts)
{
    // Keys round to four decimals, e.g. 48.85661 becomes 48.8566. -0.00001 keeps its sign as
    // "-0.0000".
    EXPECT_EQ(geocode_cache_key(48.85661, 2.35222), "48.8566_2.3522");
    EXPECT_EQ(geocode_cache_key(-0.00001, 7.5), "-0.0000_7.5000");
    EXPECT_EQ(geocode_cache_key(90, -180), "90.0000_-180.0000");
    // shortest_decimal drops trailing zeros and writes 1e-7 in plain positional form.
    EXPECT_EQ(shortest_decimal(45.0), "45");
    EXPECT_EQ(shortest_decimal(48.85661), "48.85661");
    EXPECT_EQ(shortest_decimal(1e-7), "0.0000001");
    EXPECT_EQ(shortest_decimal(-0.1), "-0.1");
    // The expected output shows which ill-formed pieces are replaced and with how many replacement
    // sequences, while the well-formed sequence passes through.
    EXPECT_EQ(repair_utf8("ok \xE2\x82 \xFF\xC3\xA9 \xED\xA0\x80"), "ok \xEF\xBF\xBD \xEF\xBF\xBD\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ReverseGeocode, refuses_points_off_the_globe)
{
    MapScene scene(geocoder);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Values just past 90 and -180, NaN and infinity are refused before any request; the exact
    // bounds are accepted.
    for (auto [lat, lon] : { std::pair { 90.0000001, 0.0 }, { nan, 0.0 }, { 0.0, inf }, { 0.0, -180.01 } })
        EXPECT_EQ(reverse_geocode(lat, lon, scene.hosts, scene.client).error(), "coordinate out of range");
    EXPECT_EQ(scene.web.request_count(), 0u);
    EXPECT_TRUE(reverse_geocode(90, -180, scene.hosts, scene.client));
    EXPECT_TRUE(reverse_geocode(-90, 180, scene.hosts, scene.client));
}

TEST(ReverseGeocode, points_in_one_cell_share_one_answer)
{
    MapScene scene(geocoder);
    auto first = answer_of(reverse_geocode(48.85661, 2.35222, scene.hosts, scene.client));
    EXPECT_EQ(first, nlohmann::json::array({ false, paris }));
    // 48.85664, 2.35218 rounds to the same 48.8566_2.3522 key, so the answer comes from the cache
    // and only one request is made.
    auto second = answer_of(reverse_geocode(48.85664, 2.35218, scene.hosts, scene.client));
    EXPECT_EQ(second, nlohmann::json::array({ true, paris }));
    auto requests = scene.web.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the full input precision, not the rounded key.
    EXPECT_EQ(requests[0].target, "/reverse?format=jsonv2&lat=48.85661&lon=2.35222&zoom=18&addressdetails=1");
    EXPECT_EQ(file_text(scene.cache("geocode/48.8566_2.3522.json")), paris);
}

TEST(ReverseGeocode, sends_the_full_numbers_without_trailing_zeros)
{
    MapScene scene(geocoder);
    ASSERT_TRUE(reverse_geocode(45, 7.5, scene.hosts, scene.client));
    EXPECT_EQ(scene.web.requests().at(0).target, "/reverse?format=jsonv2&lat=45&lon=7.5&zoom=18&addressdetails=1");
    EXPECT_TRUE(scene.cached("geocode/45.0000_7.5000.json"));
}

TEST(ReverseGeocode, replaces_a_cache_entry_that_is_not_json)
{
    // Truncated JSON, an empty file and trailing text all count as not JSON, so each is fetched
    // again and overwritten.
    for (std::string bad : { std::string(R"({"address":{"road":)"), std::string(""), std::string("{} trailing") }) {
        MapScene scene(geocoder);
        std::filesystem::create_directories(scene.cache("geocode"));
        write_file(scene.cache("geocode/1.0000_2.0000.json"), bad);
        auto answer = answer_of(reverse_geocode(1, 2, scene.hosts, scene.client));
        EXPECT_EQ(answer, nlohmann::json::array({ false, paris })) << bad;
        EXPECT_EQ(file_text(scene.cache("geocode/1.0000_2.0000.json")), paris);
    }
}

TEST(ReverseGeocode, error_statuses_and_answers_that_are_not_json)
{
    MapScene scene(geocoder);
    // A 503 is an error naming the status and is not cached.
    EXPECT_EQ(reverse_geocode(10, 0, scene.hosts, scene.client).error(), "geocoder returned 503");
    EXPECT_FALSE(scene.cached("geocode/10.0000_0.0000.json"));
    // A 200 HTML body is returned as the answer but not stored.
    auto html = answer_of(reverse_geocode(11, 0, scene.hosts, scene.client));
    EXPECT_EQ(html, nlohmann::json::array({ false, "<html>rate limited</html>" }));
    EXPECT_FALSE(scene.cached("geocode/11.0000_0.0000.json"));
    // Ill-formed UTF-8 is repaired before the JSON test, so the answer is cached.
    auto repaired = answer_of(reverse_geocode(12, 0, scene.hosts, scene.client));
    EXPECT_EQ(repaired[1], "{\"name\":\"caf\xEF\xBF\xBD\" , \"x\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    EXPECT_TRUE(scene.cached("geocode/12.0000_0.0000.json"));
}
