/*
 * Reverse geocoding with a file cache. plan_geocode checks the point and derives the cache path
 * and URL, and cached_geocode answers a stored entry only if it is valid UTF-8 and JSON.
 * download_geocode fetches, repairs and stores the text, and geocode_answer wraps the text with
 * its source. reverse_geocode chains these in that order.
 */
#include "maps/reverse_geocode.h"

#include "base/utf8.h"
#include "files/app_folders.h"
#include "maps/map_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace tl {

namespace {

bool is_json_text(std::string const& text)
{
    return nlohmann::json::accept(text);
}

}

std::string geocode_cache_key(double lat, double lon)
{
    char text[128];
    // Rounding to four decimals lets nearby points share an entry: for example, 48.85661, 2.35222
    // gives 48.8566_2.3522. The range check in plan_geocode keeps the text far inside the buffer.
    std::snprintf(text, sizeof text, "%.4f_%.4f", lat, lon);
    return text;
}

std::string repair_utf8(std::string_view bytes)
{
    return utf8_lossy(bytes, Utf8Replacement::PerInvalidRun);
}

std::string geocode_url(ServiceHosts const& hosts, double lat, double lon)
{
    return hosts.nominatim + "/reverse?format=jsonv2&lat=" + shortest_decimal(lat) + "&lon=" + shortest_decimal(lon)
        + "&zoom=18&addressdetails=1";
}

std::expected<GeocodePlan, std::string> plan_geocode(double lat, double lon, ServiceHosts const& hosts)
{
    // The range check runs first so that no cache folder is resolved for a rejected point; NaN and
    // infinities fail isfinite.
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return std::unexpected(std::string("coordinate out of range"));
    std::string key = geocode_cache_key(lat, lon);
    auto cache = app_cache_dir();
    if (!cache)
        return std::unexpected(std::move(cache).error());
    GeocodePlan plan;
    plan.folder = *cache + "/geocode";
    plan.path = plan.folder + "/" + key + ".json";
    plan.url = geocode_url(hosts, lat, lon);
    return plan;
}

std::optional<std::string> cached_geocode(GeocodePlan const& plan)
{
    auto text = read_cache_file(plan.path);
    if (text && is_valid_utf8(*text) && is_json_text(*text))
        return text;
    return std::nullopt;
}

std::expected<std::string, std::string> download_geocode(GeocodePlan const& plan, HttpClient const& client)
{
    auto response = client.get(plan.url);
    if (!response)
        return std::unexpected(std::move(response).error());
    if (response->status < 200 || response->status > 299)
        return std::unexpected("geocoder returned " + std::to_string(response->status));
    // The text is repaired before the JSON test, so what is stored is the repaired text that
    // cached_geocode checks for UTF-8 on the way back. A body that is not JSON is still answered
    // but never cached.
    std::string text = repair_utf8(response->body);
    if (is_json_text(text))
        store_cache_file(plan.folder, plan.path, text);
    return text;
}

std::string geocode_answer(bool from_cache, std::string const& text)
{
    // The text goes in as a JSON string and is not parsed, giving for example [false,"{...}"].
    return nlohmann::json::array({ from_cache, text }).dump();
}

std::expected<std::string, std::string> reverse_geocode(
    double lat, double lon, ServiceHosts const& hosts, HttpClient const& client)
{
    auto plan = plan_geocode(lat, lon, hosts);
    if (!plan)
        return std::unexpected(std::move(plan).error());
    if (auto cached = cached_geocode(*plan))
        return geocode_answer(true, *cached);
    auto text = download_geocode(*plan, client);
    if (!text)
        return std::unexpected(std::move(text).error());
    return geocode_answer(false, *text);
}

}
