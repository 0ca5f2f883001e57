/*
 * Drives fetch_map_tile against a loopback fake whose replies depend on the request path. After
 * each call the tests check three things: the result or error text, the requests the fake saw, and
 * what landed under the tiles cache folder. A table covers provider names, key rules, zoom and
 * coordinate ranges, and URL shapes. Further tests cover key-hashed folder names, cache hits with
 * the server stopped, cache entries that are not images, unwritable caches, removal of a keyed
 * folder, and a missing home folder. Each case builds its own MapScene, so the request log and
 * cache folder start empty.
 */
#include "map_scene.h"
#include "maps/fetch_map_tile.h"
#include "maps/siphash.h"
#include "maps/tile_pruner.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tl;
using namespace tl::testing;

namespace {

// The PNG body every ordinary request gets; results and cached files are compared against it.
std::string const tile = png_bytes("tile");

// Chooses a reply by path. Any "/404/" segment or zoom 7 gets a 404, zoom 6 gets a 200 HTML page,
// zoom 5 gets a JPEG, and everything else gets the PNG, so in the table the zoom alone picks the
// failure mode.
FakeReply answer_tiles(FakeRequest const& request)
{
    if (request.target.find("/404/") != std::string::npos || request.target.starts_with("/7/"))
        return { 404, "<html>not here</html>" };
    if (request.target.starts_with("/6/"))
        return { 200, "<html>maintenance</html>" };
    if (request.target.starts_with("/5/"))
        return { 200, jpeg_bytes("photo") };
    return { 200, tile };
}

// One row of the table; each null pointer field means "expect none", not an empty value.
struct TileCase {
    char const* name;
    TileRequest request;
    char const* error;  // nullptr: answered
    char const* target; // what the server is asked, nullptr: nothing
    char const* stored; // under tiles/, nullptr: nothing stored
};

// Recomputes the folder name a keyed provider is expected to use: the provider, a dash, then the
// low 32 bits of SipHash-1-3 with zero keys over the key plus one trailing '\xff' byte, as eight
// lowercase hex digits. The ninth char is room for the terminator snprintf writes.
std::string folder_of(std::string const& provider, std::string const& key)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", uint32_t(siphash13(0, 0, key + '\xff')));
    return provider + "-" + digits;
}

}

TEST(FetchMapTile, follows_the_provider_table_and_its_checks)
{
    // "k y" is the trimmed form of the table's "  k y\t", so the expected folder relies on hashing
    // after trimming.
    std::string const carto_k_y = folder_of("carto-dark", "k y");
    std::string const light_k = folder_of("carto-light", "k");
    std::string const stored_k_y = carto_k_y + "/3/4/2.png";
    std::string const stored_light = light_k + "/20/0/0.png";
    // Zoom limits differ by provider: osm takes 19 but not 20, carto-light takes 20, and usgs
    // refuses 17. At zoom z, columns and rows run 0..2^z-1, so 524287 = 2^19-1 is the last row at
    // 19 and zoom 3 stops at column 7. The usgs row shows the URL puts the row before the column
    // while the cache path keeps column/row.
    TileCase const cases[] = {
        { "capital letters", { "OSM", 1, 0, 0, {} }, "unknown tile provider", nullptr, nullptr },
        { "CARTO, blank key", { "carto-dark", 1, 0, 0, "   " }, "CARTO tiles need an API key", nullptr, nullptr },
        { "CARTO, no key", { "carto-light", 1, 0, 0, std::nullopt }, "CARTO tiles need an API key", nullptr, nullptr },
        { "osm zoom 19", { "osm", 19, 0, 524287, {} }, nullptr, "/19/0/524287.png", "osm/19/0/524287.png" },
        { "osm zoom 20", { "osm", 20, 0, 0, {} }, "zoom out of range", nullptr, nullptr },
        { "usgs zoom 17", { "usgs-imagery", 17, 0, 0, {} }, "zoom out of range", nullptr, nullptr },
        { "carto-light zoom 20", { "carto-light", 20, 0, 0, "k" }, nullptr, "/light_all/20/0/0.png?key=k",
            stored_light.c_str() },
        { "zoom 0 only 0/0", { "osm", 0, 0, 0, {} }, nullptr, "/0/0/0.png", "osm/0/0/0.png" },
        { "zoom 0 column 1", { "osm", 0, 1, 0, {} }, "tile coordinate out of range", nullptr, nullptr },
        { "zoom 0 row 1", { "osm", 0, 0, 1, {} }, "tile coordinate out of range", nullptr, nullptr },
        { "zoom 3 column 8", { "osm", 3, 8, 0, {} }, "tile coordinate out of range", nullptr, nullptr },
        { "usgs row before column", { "usgs-imagery", 5, 9, 12, {} }, nullptr,
            "/arcgis/rest/services/USGSImageryOnly/MapServer/tile/5/12/9", "usgs-imagery/5/9/12.png" },
        { "osm ignores a key", { "osm", 1, 0, 1, "secret" }, nullptr, "/1/0/1.png", "osm/1/0/1.png" },
        { "CARTO key trimmed and form-encoded", { "carto-dark", 3, 4, 2, "  k y\t" }, nullptr,
            "/dark_all/3/4/2.png?key=k+y", stored_k_y.c_str() },
        { "404", { "osm", 7, 1, 1, {} }, "tile server returned 404", "/7/1/1.png", nullptr },
        { "200 that is not an image", { "osm", 6, 1, 1, {} }, nullptr, "/6/1/1.png", nullptr },
        { "JPEG kept under .png", { "osm", 5, 2, 3, {} }, nullptr, "/5/2/3.png", "osm/5/2/3.png" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per row, so the request log and cache below hold only this row's effects.
        MapScene scene(answer_tiles);
        auto result = fetch_map_tile(c.request, scene.hosts, scene.client);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), c.error);
        } else {
            ASSERT_TRUE(result) << result.error();
        }
        // Failed validation must never reach the network, and an accepted request makes exactly
        // one call.
        auto requests = scene.web.requests();
        if (c.target) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].target, c.target);
        } else {
            EXPECT_TRUE(requests.empty());
        }
        if (c.stored) {
            ASSERT_TRUE(scene.cached(std::string("tiles/") + c.stored));
            // The cached bytes must equal the returned bytes, so the JPEG body is stored unchanged
            // under its .png name.
            EXPECT_EQ(file_text(scene.cache(std::string("tiles/") + c.stored)), *result);
        }
        // Counting every file catches stray writes: the zoom 6 HTML must not be stored even though
        // that call succeeds.
        auto files = collect_tile_files(scene.cache("tiles"));
        EXPECT_EQ(files.size(), c.stored ? 1u : 0u);
    }
}

TEST(FetchMapTile, a_keyed_folder_is_named_by_the_hash_of_the_trimmed_key)
{
    MapScene scene(answer_tiles);
    // " same " and "same" trim to one key, so the second call is a cache hit in the same folder;
    // "other" makes the second folder and second request.
    ASSERT_TRUE(fetch_map_tile({ "carto-dark", 2, 1, 1, " same " }, scene.hosts, scene.client));
    ASSERT_TRUE(fetch_map_tile({ "carto-dark", 2, 1, 1, "same" }, scene.hosts, scene.client));
    ASSERT_TRUE(fetch_map_tile({ "carto-dark", 2, 1, 1, "other" }, scene.hosts, scene.client));
    auto folders = names_in(scene.cache("tiles"));
    ASSERT_EQ(folders.size(), 2u);
    for (auto const& name : folders) {
        EXPECT_TRUE(std::regex_match(name, std::regex("carto-dark-[0-9a-f]{8}"))) << name;
        // A folder name never carries the key text itself, only its hash.
        EXPECT_EQ(name.find("same"), std::string::npos);
    }
    EXPECT_EQ(scene.web.request_count(), 2u) << "the trimmed key shares its cached tile";
}

TEST(FetchMapTile, answers_from_the_cache_without_the_network)
{
    MapScene scene(answer_tiles);
    ASSERT_TRUE(fetch_map_tile({ "osm", 4, 3, 2, {} }, scene.hosts, scene.client));
    // Once stopped, the fake can't answer, so the repeated tile can only come from the cache and a
    // new one must fail.
    scene.web.stop();
    auto again = fetch_map_tile({ "osm", 4, 3, 2, {} }, scene.hosts, scene.client);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, tile);
    auto other = fetch_map_tile({ "osm", 4, 3, 3, {} }, scene.hosts, scene.client);
    EXPECT_FALSE(other) << "a tile not in the cache needs the server";
}

TEST(FetchMapTile, fetches_again_over_entries_that_are_not_images)
{
    // Each entry is cache content that is not a whole image; each must lead to one fresh download
    // that overwrites it.
    std::pair<char const*, std::string> const entries[] = {
        { "empty", "" },
        { "html", "<!doctype html><p>error" },
        { "three PNG bytes", std::string("\x89PN", 3) },
        { "truncated JPEG", std::string("\xFF\xD8", 2) },
    };
    for (auto const& [name, bytes] : entries) {
        SCOPED_TRACE(name);
        MapScene scene(answer_tiles);
        std::filesystem::create_directories(scene.cache("tiles/osm/2/1"));
        write_file(scene.cache("tiles/osm/2/1/1.png"), bytes);
        auto result = fetch_map_tile({ "osm", 2, 1, 1, {} }, scene.hosts, scene.client);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, tile);
        EXPECT_EQ(scene.web.request_count(), 1u);
        EXPECT_EQ(file_text(scene.cache("tiles/osm/2/1/1.png")), tile);
    }
}

TEST(FetchMapTile, a_folder_where_the_tile_belongs_and_an_unwritable_cache_still_answer)
{
    MapScene scene(answer_tiles);
    // A directory sits where the tile file belongs, so nothing is ever stored there; both rounds
    // still answer, each one from the server.
    std::filesystem::create_directories(scene.cache("tiles/osm/2/1/1.png"));
    for (int round = 0; round < 2; ++round) {
        auto result = fetch_map_tile({ "osm", 2, 1, 1, {} }, scene.hosts, scene.client);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, tile);
    }
    EXPECT_EQ(scene.web.request_count(), 2u);

    // A file where the cache folder should be: nothing can be created below it.
    write_file(scene.temp.path("blocked"), "x");
    // Points the cache root at a regular file so no folder can be made below it; the fetch must
    // still answer from the network.
    setenv("XDG_CACHE_HOME", scene.temp.path("blocked").c_str(), 1);
    auto blocked = fetch_map_tile({ "osm", 2, 1, 2, {} }, scene.hosts, scene.client);
    ASSERT_TRUE(blocked) << blocked.error();
    EXPECT_EQ(*blocked, tile);
}

TEST(FetchMapTile, removes_the_shared_keyed_folder_on_every_keyed_request)
{
    MapScene scene(answer_tiles);
    // Pre-made "-keyed" folders for two providers: a keyed carto-dark request must remove only
    // carto-dark's, even though its zoom 25 is refused.
    std::filesystem::create_directories(scene.cache("tiles/carto-dark-keyed/1/0"));
    write_file(scene.cache("tiles/carto-dark-keyed/1/0/0.png"), tile);
    std::filesystem::create_directories(scene.cache("tiles/carto-light-keyed"));
    auto refused = fetch_map_tile({ "carto-dark", 25, 0, 0, "k" }, scene.hosts, scene.client);
    EXPECT_EQ(refused.error(), "zoom out of range");
    EXPECT_FALSE(scene.cached("tiles/carto-dark-keyed"));
    EXPECT_TRUE(scene.cached("tiles/carto-light-keyed")) << "only the requested provider's";
    // An osm request carrying a key must leave the other provider's folder in place.
    ASSERT_TRUE(fetch_map_tile({ "osm", 1, 0, 0, "k" }, scene.hosts, scene.client));
    EXPECT_TRUE(scene.cached("tiles/carto-light-keyed")) << "an unkeyed request leaves it";
}

TEST(FetchMapTile, without_a_home_the_cache_folder_is_unknown)
{
    MapScene scene(answer_tiles);
    // With neither XDG_CACHE_HOME nor HOME, and again with a relative XDG_CACHE_HOME, the cache
    // location is "unknown path" and no request is made.
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    auto result = fetch_map_tile({ "osm", 1, 0, 0, {} }, scene.hosts, scene.client);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "unknown path");
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    EXPECT_EQ(fetch_map_tile({ "osm", 1, 0, 0, {} }, scene.hosts, scene.client).error(), "unknown path");
    EXPECT_EQ(scene.web.request_count(), 0u);
}
