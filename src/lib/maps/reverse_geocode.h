#pragma once

#include "base/shortest_decimal.h"
#include "net/http_client.h"
#include "net/service_hosts.h"

#include <expected>
#include <optional>
#include <string>

namespace tl {

// The cache key of a point: both values with four decimals, joined by "_".
std::string geocode_cache_key(double lat, double lon);

// The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string repair_utf8(std::string_view bytes);

// The geocoder's URL for the unrounded point.
std::string geocode_url(ServiceHosts const&, double lat, double lon);

struct GeocodePlan {
    std::string folder; // <cache>/geocode
    std::string path;
    std::string url;
};

// The range check, the key and the cache folder.
std::expected<GeocodePlan, std::string> plan_geocode(double lat, double lon, ServiceHosts const&);

// The cached answer when the entry is valid JSON.
std::optional<std::string> cached_geocode(GeocodePlan const&);

// Asks the geocoder; stores an answer that is valid JSON; answers its text.
std::expected<std::string, std::string> download_geocode(GeocodePlan const&, HttpClient const&);

// The command's answer [fromCache, text] as JSON text.
std::string geocode_answer(bool from_cache, std::string const& text);

std::expected<std::string, std::string> reverse_geocode(double lat, double lon, ServiceHosts const&, HttpClient const&);

}
