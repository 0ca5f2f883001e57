#include "maps/reverse_geocode.h"

#include "files/app_folders.h"
#include "maps/map_files.h"
#include "model/utf8.h"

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

bool in_range(unsigned char c, unsigned lo, unsigned hi)
{
    return c >= lo && c <= hi;
}

// How many bytes from `i` form the longest start of a well-formed sequence
// (at least 1): they become one replacement character together.
size_t maximal_invalid_prefix(std::string_view bytes, size_t i)
{
    auto b0 = static_cast<unsigned char>(bytes[i]);
    unsigned second_lo = 0x80, second_hi = 0xBF;
    size_t length = 0;
    if (in_range(b0, 0xC2, 0xDF))
        length = 2;
    else if (in_range(b0, 0xE0, 0xEF))
        length = 3;
    else if (in_range(b0, 0xF0, 0xF4))
        length = 4;
    else
        return 1;
    if (b0 == 0xE0)
        second_lo = 0xA0;
    else if (b0 == 0xED)
        second_hi = 0x9F;
    else if (b0 == 0xF0)
        second_lo = 0x90;
    else if (b0 == 0xF4)
        second_hi = 0x8F;
    size_t taken = 1;
    while (taken < length && i + taken < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i + taken]);
        bool fits = taken == 1 ? in_range(c, second_lo, second_hi) : in_range(c, 0x80, 0xBF);
        if (!fits)
            break;
        ++taken;
    }
    return taken;
}

}

std::string geocode_cache_key(double lat, double lon)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.4f_%.4f", lat, lon);
    return text;
}


std::string repair_utf8(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 16);
    size_t i = 0;
    while (i < bytes.size()) {
        size_t length = utf8_sequence_length(bytes, i);
        if (length) {
            out.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        out += "\xEF\xBF\xBD";
        i += maximal_invalid_prefix(bytes, i);
    }
    return out;
}

std::string geocode_url(ServiceHosts const& hosts, double lat, double lon)
{
    return hosts.nominatim + "/reverse?format=jsonv2&lat=" + shortest_decimal(lat) + "&lon=" + shortest_decimal(lon)
        + "&zoom=18&addressdetails=1";
}

std::expected<GeocodePlan, std::string> plan_geocode(double lat, double lon, ServiceHosts const& hosts)
{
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
    std::string text = repair_utf8(response->body);
    if (is_json_text(text))
        store_cache_file(plan.folder, plan.path, text);
    return text;
}

std::string geocode_answer(bool from_cache, std::string const& text)
{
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
