/*
 * Describes the map tile providers and derives each request's URL and cache folder. A provider
 * pairs an id with a host field of ServiceHosts and a path template. tile_url fills the template
 * and appends an encoded key, and tile_folder separates keyed caches by a hash of the key.
 */
#include "maps/tile_providers.h"

#include "maps/siphash.h"

#include <array>
#include <cstdio>

namespace tl {

namespace {

std::array<TileProvider, 4> const providers { {
    { "osm", &ServiceHosts::osm_tiles, "/{z}/{x}/{y}.png", 19 },
    { "carto-light", &ServiceHosts::carto_tiles, "/light_all/{z}/{x}/{y}.png", 20 },
    { "carto-dark", &ServiceHosts::carto_tiles, "/dark_all/{z}/{x}/{y}.png", 20 },
    { "usgs-imagery", &ServiceHosts::usgs_tiles, "/arcgis/rest/services/USGSImageryOnly/MapServer/tile/{z}/{y}/{x}", 16 },
} };

void replace_all(std::string& text, std::string_view from, std::string const& to)
{
    // Each search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Letters, digits and * - . _ pass unchanged, a space becomes '+', and every other byte becomes
// uppercase %XX: for example, "a b/c" gives a+b%2Fc.
std::string form_encode(std::string_view text)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
            || c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}

TileProvider const* find_tile_provider(std::string_view id)
{
    for (auto const& provider : providers) {
        if (provider.id == id)
            return &provider;
    }
    return nullptr;
}

bool provider_needs_key(TileProvider const& provider)
{
    return provider.id.starts_with("carto");
}

std::string tile_template(TileProvider const& provider, ServiceHosts const& hosts)
{
    // Applies the provider's member pointer to the given hosts, so the same table serves any
    // ServiceHosts value.
    return hosts.*provider.host + std::string(provider.path);
}

std::optional<std::string> effective_key(std::optional<std::string> const& key)
{
    if (!key)
        return std::nullopt;
    std::string_view text = *key;
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::string tile_url(std::string_view url_template, uint32_t z, uint32_t x, uint32_t y,
    std::optional<std::string> const& key)
{
    std::string url(url_template);
    // Placeholders are replaced by name, so the usgs template's {y}/{x} order needs no special
    // case. For example, z=3, x=5, y=2 turns /{z}/{x}/{y}.png into /3/5/2.png.
    replace_all(url, "{z}", std::to_string(z));
    replace_all(url, "{x}", std::to_string(x));
    replace_all(url, "{y}", std::to_string(y));
    if (!key || key->empty())
        return url;
    return url + "?key=" + form_encode(*key);
}

std::string tile_folder(std::string_view provider, std::optional<std::string> const& key)
{
    if (!key)
        return std::string(provider);
    // Only presence is tested here, so an empty key still gets a hashed folder. The low 32 bits of
    // the hash print as eight lowercase hex digits.
    uint32_t hash = uint32_t(siphash13(0, 0, *key + '\xff'));
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return std::string(provider) + "-" + digits;
}

bool is_tile_image(std::string_view bytes)
{
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The PNG test needs at least four bytes, while the JPEG test needs three.
    if (bytes.size() > 3 && b(0) == 0x89 && b(1) == 0x50 && b(2) == 0x4E && b(3) == 0x47)
        return true;
    return bytes.size() >= 3 && b(0) == 0xFF && b(1) == 0xD8 && b(2) == 0xFF;
}

}
