/*
 * Serves a map tile in three steps: it plans the cache path and download address, returns the
 * cached image when a valid one is there, and otherwise downloads it. plan_tile checks the
 * provider, the key, the zoom and the coordinates before it touches the cache. Cache files sit
 * under the cache folder's tiles folder, one level each for provider folder, zoom and column. A
 * download is cached only when it looks like a tile image.
 */
#include "maps/fetch_map_tile.h"

#include "files/app_folders.h"
#include "maps/map_files.h"
#include "maps/tile_pruner.h"

#include <filesystem>

namespace tl {

std::expected<TilePlan, std::string> plan_tile(TileRequest const& request, ServiceHosts const& hosts)
{
    TileProvider const* provider = find_tile_provider(request.provider);
    if (!provider)
        return std::unexpected(std::string("unknown tile provider"));
    // A key is resolved only for providers that need one; for those, effective_key giving nothing
    // is an error.
    std::optional<std::string> key = provider_needs_key(*provider) ? effective_key(request.key) : std::nullopt;
    if (provider_needs_key(*provider) && !key)
        return std::unexpected(std::string("CARTO tiles need an API key"));
    std::string folder = tile_folder(provider->id, key);
    if (key) {
        // Tiles of every key once shared this folder; it is never written now.
        if (auto cache = app_cache_dir()) {
            // A removal error is ignored, so the leftover folder never fails the request.
            std::error_code ignored;
            std::filesystem::remove_all(*cache + "/tiles/" + std::string(provider->id) + "-keyed", ignored);
        }
    }
    if (request.z > provider->max_zoom)
        return std::unexpected(std::string("zoom out of range"));
    // Example: z = 3 gives side 8, so x and y must each lie in 0 to 7.
    uint64_t side = uint64_t(1) << request.z;
    if (request.x >= side || request.y >= side)
        return std::unexpected(std::string("tile coordinate out of range"));
    auto cache = app_cache_dir();
    if (!cache)
        return std::unexpected(std::move(cache).error());
    std::string tiles = *cache + "/tiles";
    prune_tiles_once(tiles);

    TilePlan plan;
    // Example: z 3, x 5, y 2 gives <cache>/tiles/<folder>/3/5/2.png.
    plan.folder = tiles + "/" + folder + "/" + std::to_string(request.z) + "/" + std::to_string(request.x);
    plan.path = plan.folder + "/" + std::to_string(request.y) + ".png";
    plan.url = tile_url(tile_template(*provider, hosts), request.z, request.x, request.y, key);
    return plan;
}

std::optional<std::string> cached_tile(TilePlan const& plan)
{
    auto bytes = read_cache_file(plan.path);
    // A cached file that is no longer a tile image counts as absent and is fetched again.
    if (bytes && is_tile_image(*bytes))
        return bytes;
    return std::nullopt;
}

std::expected<std::string, std::string> download_tile(TilePlan const& plan, HttpClient const& client)
{
    auto response = client.get(plan.url);
    if (!response)
        return std::unexpected(std::move(response).error());
    if (response->status < 200 || response->status > 299)
        return std::unexpected("tile server returned " + std::to_string(response->status));
    // Only a body that passes is_tile_image is cached; the body is returned either way.
    if (is_tile_image(response->body))
        store_cache_file(plan.folder, plan.path, response->body);
    return std::move(response->body);
}

std::expected<std::string, std::string> fetch_map_tile(
    TileRequest const& request, ServiceHosts const& hosts, HttpClient const& client)
{
    auto plan = plan_tile(request, hosts);
    if (!plan)
        return std::unexpected(std::move(plan).error());
    if (auto cached = cached_tile(*plan))
        return std::move(*cached);
    return download_tile(*plan, client);
}

}
