#include "maps/verify_carto_key.h"

#include "maps/tile_providers.h"

namespace tl {

namespace {

std::expected<std::string, std::string> probe(HttpClient const& client, std::string const& url)
{
    auto response = client.get(url);
    if (!response)
        return std::unexpected(std::move(response).error());
    if (response->status < 200 || response->status > 299)
        return std::unexpected("CARTO returned " + std::to_string(response->status));
    return std::move(response->body);
}

}

std::expected<bool, std::string> verify_carto_key(std::string const& key, ServiceHosts const& hosts, HttpClient const& client)
{
    auto trimmed = effective_key(key);
    if (!trimmed)
        return false;
    std::string url_template = tile_template(*find_tile_provider("carto-dark"), hosts);
    auto keyed = probe(client, tile_url(url_template, 12, 1206, 1539, trimmed));
    if (!keyed)
        return std::unexpected(std::move(keyed).error());
    // An error page without the key would differ from any tile and pass a
    // refused key as good, so its status is judged like the keyed one's.
    auto plain = probe(client, tile_url(url_template, 12, 1206, 1539));
    if (!plain)
        return std::unexpected(std::move(plain).error());
    return *keyed != *plain;
}

}
