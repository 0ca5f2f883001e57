#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tl {

// The base URLs of every web service the application talks to, without a
// trailing slash. Each can be pointed elsewhere (a loopback fake in tests)
// through its environment variable.
struct ServiceHosts {
    std::string osm_tiles;
    std::string carto_tiles;
    std::string usgs_tiles;
    std::string nominatim;
    std::string api_base;
    std::string site_url;
    std::string update_endpoint;
};

// The process's hosts, read from the environment on the first call; a value
// that is refused is reported once on standard error and the default kept.
ServiceHosts const& service_hosts();

using EnvironmentLookup = std::function<char const*(char const*)>;

// The same reading with its environment and its warning lines in hand.
ServiceHosts read_service_hosts(EnvironmentLookup const&, std::vector<std::string>& warnings);

// An https URL, or an http one whose host is 127.0.0.1, localhost or [::1];
// no user, query or fragment. Answers the URL without trailing slashes.
std::expected<std::string, std::string> checked_service_url(std::string_view value);

// True for the three loopback host spellings plain http may use.
bool is_loopback_host(std::string_view host);

// What the page is handed: camelCase keys (osmTiles, cartoTiles, usgsTiles,
// nominatim, apiBase, siteUrl, updateEndpoint).
nlohmann::json service_hosts_json(ServiceHosts const&);

}
