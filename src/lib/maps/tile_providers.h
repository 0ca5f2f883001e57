#pragma once

#include "net/service_hosts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

struct TileProvider {
    std::string_view id;
    std::string ServiceHosts::*host;
    std::string_view path; // "{z}", "{x}" and "{y}" stand for the tile numbers
    uint32_t max_zoom;
};

// The provider whose id is exactly `id`, or nullptr.
TileProvider const* find_tile_provider(std::string_view id);

// CARTO's providers ("carto-light", "carto-dark") send the user's key.
bool provider_needs_key(TileProvider const&);

// The provider's complete URL template on the given hosts.
std::string tile_template(TileProvider const&, ServiceHosts const&);

// The key trimmed of white space, or nothing when that leaves it empty.
std::optional<std::string> effective_key(std::optional<std::string> const& key);

// The template with its numbers filled in and, given a key, "?key=" and the
// key in HTML-form encoding.
std::string tile_url(std::string_view url_template, uint32_t z, uint32_t x, uint32_t y,
    std::optional<std::string> const& key = std::nullopt);

// The cache folder of a request: the provider id, and for a sent key "-" and
// eight hex digits of its SipHash-1-3, so keys never share tiles and the key
// itself is never part of a path.
std::string tile_folder(std::string_view provider, std::optional<std::string> const& key);

// PNG or JPEG by signature.
bool is_tile_image(std::string_view bytes);

}
