#pragma once

#include "maps/tile_providers.h"
#include "net/http_client.h"
#include "net/service_hosts.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace tl {

struct TileRequest {
    std::string provider;
    uint32_t z = 0, x = 0, y = 0;
    std::optional<std::string> key;
};

// A request that passed its checks: where its tile lives and where it comes from.
struct TilePlan {
    std::string folder; // <cache>/tiles/<folder>/<z>/<x>
    std::string path;   // folder + "/<y>.png"
    std::string url;
};

// The checks, in their order, with their texts; removes a legacy "-keyed"
// folder for keyed requests, resolves the cache folder and starts the pruner.
std::expected<TilePlan, std::string> plan_tile(TileRequest const&, ServiceHosts const&);

// The cached tile, when the cache holds an image for it.
std::optional<std::string> cached_tile(TilePlan const&);

// Downloads the tile, stores it when it is an image, answers the body.
std::expected<std::string, std::string> download_tile(TilePlan const&, HttpClient const&);

// All three in one call.
std::expected<std::string, std::string> fetch_map_tile(TileRequest const&, ServiceHosts const&, HttpClient const&);

}
