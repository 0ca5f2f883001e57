/*
 * Checks how service URLs are read from environment variables: which values replace the defaults,
 * how they are trimmed, and that a refused value keeps the default with one warning. The read
 * helper stands in for the environment lookup with a map, and service_hosts_json turns the result
 * into a seven-key object.
 */
#include "net/service_hosts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tl;

namespace {

// Answers nullptr for a name missing from the map, like an unset variable; the returned c_str
// points into the map, which outlives the call.
ServiceHosts read(std::map<std::string, std::string> const& environment, std::vector<std::string>& warnings)
{
    return read_service_hosts(
        [&](char const* name) -> char const* {
            auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        warnings);
}

}

TEST(ServiceHosts, defaults_are_the_real_https_hosts)
{
    std::vector<std::string> warnings;
    ServiceHosts hosts = read({}, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(hosts.osm_tiles, "https://tile.openstreetmap.org");
    EXPECT_EQ(hosts.carto_tiles, "https://basemaps.cartocdn.com");
    EXPECT_EQ(hosts.usgs_tiles, "https://basemap.nationalmap.gov");
    EXPECT_EQ(hosts.nominatim, "https://nominatim.openstreetmap.org");
    EXPECT_EQ(hosts.update_endpoint, "https://dl.tessaloom.app/update.json");
    auto json = service_hosts_json(hosts);
    // Seven keys, one per variable, though only some fields are checked here.
    EXPECT_EQ(json.size(), 7u);
    EXPECT_EQ(json["osmTiles"], hosts.osm_tiles);
    EXPECT_EQ(json["updateEndpoint"], hosts.update_endpoint);
}

TEST(ServiceHosts, plain_http_only_for_loopback_and_refusals_keep_the_default)
{
    struct Case {
        char const* value;
        char const* taken; // nullptr: refused
    };
    Case const cases[] = {
        { "http://127.0.0.1:8123", "http://127.0.0.1:8123" },
        { "http://localhost:9/", "http://localhost:9" },
        { "http://[::1]:80//", "http://[::1]:80" },
        { "https://tiles.example.org/base/", "https://tiles.example.org/base" },
        { "HTTPS://Tiles.Example.org", "HTTPS://Tiles.Example.org" },
        { "http://example.org", nullptr },
        { "http://127.0.0.2", nullptr },
        { "http://localhost.example.org", nullptr },
        { "ftp://127.0.0.1", nullptr },
        { "file:///tmp/tiles", nullptr },
        { "https://user:pw@example.org", nullptr },
        { "https://example.org/?a=1", nullptr },
        { "not a url", nullptr },
        { "", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> warnings;
        ServiceHosts hosts = read({ { "TESSALOOM_OSM_TILES", c.value } }, warnings);
        if (c.taken) {
            EXPECT_EQ(hosts.osm_tiles, c.taken);
            EXPECT_TRUE(warnings.empty());
        } else {
            EXPECT_EQ(hosts.osm_tiles, "https://tile.openstreetmap.org");
            // Each refusal yields exactly one warning naming the variable.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_TRUE(warnings[0].starts_with("tessaloom: ignoring TESSALOOM_OSM_TILES: ")) << warnings[0];
        }
    }
}

TEST(ServiceHosts, every_variable_is_read)
{
    std::map<std::string, std::string> environment;
    char const* names[] = { "TESSALOOM_OSM_TILES", "TESSALOOM_CARTO_TILES", "TESSALOOM_USGS_TILES",
        "TESSALOOM_NOMINATIM", "TESSALOOM_API_BASE", "TESSALOOM_SITE_URL", "TESSALOOM_UPDATE_ENDPOINT" };
    // Each variable gets a distinct port from 1000 to 1006, so seven distinct values in the JSON
    // show none was dropped or copied into another field; 1006 belongs to the last name.
    for (int i = 0; i < 7; ++i)
        environment[names[i]] = "http://127.0.0.1:" + std::to_string(1000 + i);
    std::vector<std::string> warnings;
    auto json = service_hosts_json(read(environment, warnings));
    std::set<std::string> values;
    for (auto const& [key, value] : json.items())
        values.insert(value.get<std::string>());
    EXPECT_EQ(values.size(), 7u);
    EXPECT_TRUE(values.contains("http://127.0.0.1:1006"));
}
