/*
 * Gives each service base URL from an environment variable, checked by checked_service_url, or a
 * built-in default. The settings table ties each variable to a ServiceHosts member pointer and its
 * fallback, so read_service_hosts fills every member in one loop. service_hosts runs that once
 * against getenv, prints the warnings and keeps the result. service_hosts_json hands the same
 * values out under camelCase keys.
 */
#include "net/service_hosts.h"

#include "app_context.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tl {

namespace {

// `member` is a pointer to member, so the loop can assign through `hosts.*member` for every row.
struct HostSetting {
    char const* variable;
    std::string ServiceHosts::*member;
    char const* fallback;
};

// Warnings come out in this table's order. Fallbacks are used as written, without checking.
HostSetting const settings[] = {
    { "TESSALOOM_OSM_TILES", &ServiceHosts::osm_tiles, "https://tile.openstreetmap.org" },
    { "TESSALOOM_CARTO_TILES", &ServiceHosts::carto_tiles, "https://basemaps.cartocdn.com" },
    { "TESSALOOM_USGS_TILES", &ServiceHosts::usgs_tiles, "https://basemap.nationalmap.gov" },
    { "TESSALOOM_NOMINATIM", &ServiceHosts::nominatim, "https://nominatim.openstreetmap.org" },
    // Empty: no account service configured, the built-in local one stands in.
    { "TESSALOOM_API_BASE", &ServiceHosts::api_base, "" },
    { "TESSALOOM_SITE_URL", &ServiceHosts::site_url, "https://tessaloom.app" },
    { "TESSALOOM_UPDATE_ENDPOINT", &ServiceHosts::update_endpoint, config::update_endpoint },
};

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// A part of the parsed URL, or empty when it has none.
std::string url_part(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    // A lookup failure and a null text both give an empty string, so a missing part and an error
    // look alike.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string value(text);
    curl_free(text);
    return value;
}

}

bool is_loopback_host(std::string_view host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::expected<std::string, std::string> checked_service_url(std::string_view value)
{
    std::string text(value);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    // Whitespace anywhere is refused before parsing.
    if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos)
        return std::unexpected(std::string("not a URL"));
    UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::unexpected(std::string("not a URL"));
    std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
    std::string host = url_part(url.get(), CURLUPART_HOST);
    if (host.empty())
        return std::unexpected(std::string("not a URL"));
    if (scheme != "https" && scheme != "http")
        return std::unexpected("the scheme " + scheme + " is not https");
    if (scheme == "http" && !is_loopback_host(host))
        return std::unexpected(std::string("plain http is only allowed for 127.0.0.1, localhost and [::1]"));
    if (!url_part(url.get(), CURLUPART_USER).empty() || text.find('@') != std::string::npos)
        return std::unexpected(std::string("a user name is not allowed"));
    // A '?' or '#' anywhere in the text is refused.
    if (text.find_first_of("?#") != std::string::npos)
        return std::unexpected(std::string("a query or fragment is not allowed"));
    // The trimmed text comes back as typed, not in curl's normalized form.
    return text;
}

ServiceHosts read_service_hosts(EnvironmentLookup const& lookup, std::vector<std::string>& warnings)
{
    ServiceHosts hosts;
    for (auto const& setting : settings) {
        // The default is set first, so a refused value leaves it in place.
        hosts.*setting.member = setting.fallback;
        char const* value = lookup(setting.variable);
        // An unset variable keeps the default silently; one set to the empty string fails the
        // check as not a URL.
        if (!value)
            continue;
        auto checked = checked_service_url(value);
        if (checked)
            hosts.*setting.member = std::move(*checked);
        else
            warnings.push_back(std::string("tessaloom: ignoring ") + setting.variable + ": " + checked.error());
    }
    return hosts;
}

ServiceHosts const& service_hosts()
{
    // A static initializer runs once, thread-safely, so the warnings print only once.
    static ServiceHosts const hosts = [] {
        std::vector<std::string> warnings;
        ServiceHosts read = read_service_hosts([](char const* name) { return std::getenv(name); }, warnings);
        for (auto const& line : warnings)
            std::fprintf(stderr, "%s\n", line.c_str());
        return read;
    }();
    return hosts;
}

nlohmann::json service_hosts_json(ServiceHosts const& hosts)
{
    // nlohmann::json's default object type orders keys alphabetically, so the output does not
    // follow this list's order.
    return {
        { "osmTiles", hosts.osm_tiles },
        { "cartoTiles", hosts.carto_tiles },
        { "usgsTiles", hosts.usgs_tiles },
        { "nominatim", hosts.nominatim },
        { "apiBase", hosts.api_base },
        { "siteUrl", hosts.site_url },
        { "updateEndpoint", hosts.update_endpoint },
    };
}

}
