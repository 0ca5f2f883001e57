#pragma once

#include <optional>
#include <string>

namespace tl {

// A cache entry's bytes, or nothing when it is missing, unreadable or not a
// regular file (a folder where a tile should be is simply not a tile).
std::optional<std::string> read_cache_file(std::string const& path);

// Creates `folder` with its parents and writes `bytes` atomically; any
// failure is swallowed, since the caches never fail a command.
void store_cache_file(std::string const& folder, std::string const& path, std::string const& bytes);

}
