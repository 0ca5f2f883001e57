#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tl {

struct WatchFileEntry {
    std::string path;
    uint64_t size;
    double mtime_ms;
};

// The activity and video files lying directly in a watched folder (visible
// names ending in .fit, .gpx, .mp4 or .mov in any letter case), in listing
// order. Only regular files count: links are not followed and no file is
// opened. Failing to list the folder is the error.
std::expected<std::vector<WatchFileEntry>, std::string> scan_watch_dir(std::string const& dir);

// A JSON array of objects with "path", "size" and "mtimeMs" in that order.
std::string watch_entries_json(std::vector<WatchFileEntry> const& entries);

}
