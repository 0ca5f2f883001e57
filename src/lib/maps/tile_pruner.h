#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tl {

inline constexpr uint64_t TILE_CACHE_LIMIT_BYTES = 524'288'000;

struct TileFileEntry {
    int64_t modified; // nanoseconds since the epoch
    uint64_t size;
    std::string path;
};

// Every file and link under `folder`, in walk order: a folder's entries
// before the entries after it; links are listed, never followed. What cannot
// be listed or read is left out.
std::vector<TileFileEntry> collect_tile_files(std::string const& folder);

// Deletes the least recently written files, ties in walk order, until the
// folder holds at most `limit` bytes; folders stay. Answers the bytes left.
uint64_t prune_tile_cache(std::string const& folder, uint64_t limit = TILE_CACHE_LIMIT_BYTES);

// Starts one detached pass of `prune_tile_cache` the first time it is called
// in the process; later calls do nothing.
void prune_tiles_once(std::string const& folder);

}
