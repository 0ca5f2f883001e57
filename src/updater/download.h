#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace tl::updater {

struct DownloadLimits {
    long connect_seconds = 10;
    // Slower than this many bytes a second for `stall_seconds` aborts.
    long stall_bytes_per_second = 1024;
    long stall_seconds = 30;
    uint64_t max_bytes = 512ull * 1024 * 1024;
};

struct DownloadEvents {
    std::function<void(std::optional<uint64_t> content_length)> started;
    std::function<void(size_t chunk_length)> progress;
};

// Streams the body of a GET into `fd`; any status but 200 is a failure.
std::expected<uint64_t, std::string> download_to(
    std::string const& url, int fd, DownloadLimits const&, DownloadEvents const&);

}
