/*
 * Tests verify_carto_key against a fake that returns a distinct PNG for known-good keys and a
 * watermark for any other query, including none. Blank keys are refused without a request.
 * Otherwise the key is trimmed and form-encoded, the probe tile is fetched with it, and then the
 * same tile is fetched without it. A key passes where the keyed tile differs from the unkeyed one.
 * A non-200 status is an error naming the status, and a transport failure keeps the client's own
 * error text.
 */
#include "map_scene.h"
#include "maps/verify_carto_key.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::testing;

namespace {

std::string const watermark = png_bytes("watermark");

// CARTO's way: a good key gets the real tile, any other key the watermark.
FakeReply carto(FakeRequest const& request)
{
    std::string const probe = "/dark_all/12/1206/1539.png";
    if (!request.target.starts_with(probe))
        return { 404, "" };
    // Everything after the probe path is the query; the unkeyed request leaves it empty, so it
    // gets the watermark.
    std::string query = request.target.substr(probe.size());
    if (query == "?key=refused-401")
        return { 401, "unauthorised" };
    // "spaced+good" is how "spaced good" arrives once form-encoded.
    if (query == "?key=good" || query == "?key=spaced+good")
        return { 200, png_bytes("real tile") };
    return { 200, watermark };
}

}

TEST(VerifyCartoKey, tells_a_real_tile_from_the_watermark)
{
    struct Case {
        char const* key;
        std::expected<bool, std::string> expected;
        std::vector<std::string> targets;
    };
    std::string const plain = "/dark_all/12/1206/1539.png";
    // The 401 row shows that a refused keyed request stops before the unkeyed one is sent.
    Case const cases[] = {
        { "   ", false, {} },
        { "", false, {} },
        { "good", true, { plain + "?key=good", plain } },
        { "  good\t", true, { plain + "?key=good", plain } },
        { "spaced good", true, { plain + "?key=spaced+good", plain } },
        { "typo", false, { plain + "?key=typo", plain } },
        { "refused-401", std::unexpected(std::string("CARTO returned 401")), { plain + "?key=refused-401" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        MapScene scene(carto);
        auto result = verify_carto_key(c.key, scene.hosts, scene.client);
        EXPECT_EQ(result, c.expected);
        std::vector<std::string> targets;
        for (auto const& request : scene.web.requests())
            targets.push_back(request.target);
        EXPECT_EQ(targets, c.targets) << "keyed first, one after the other";
    }
}

TEST(VerifyCartoKey, an_error_page_without_the_key_fails_instead_of_passing_the_key)
{
    MapScene scene([](FakeRequest const& request) -> FakeReply {
        if (request.target.find("?key=") != std::string::npos)
            return { 200, png_bytes("watermark") };
        return { 503, "<html>down for maintenance</html>" };
    });
    // Without an unkeyed tile to compare against, the keyed watermark can't be judged, so the 503
    // is reported instead of a false pass.
    EXPECT_EQ(verify_carto_key("typo", scene.hosts, scene.client), std::unexpected(std::string("CARTO returned 503")));
}

TEST(VerifyCartoKey, an_unreachable_server_is_the_clients_error)
{
    MapScene scene(carto);
    // With the fake stopped, the error must be the client's connection text, not a status message.
    scene.web.stop();
    auto result = verify_carto_key("good", scene.hosts, scene.client);
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().empty());
    EXPECT_EQ(result.error().find("CARTO returned"), std::string::npos);
}
