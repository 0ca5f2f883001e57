#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tl {

// What a running bridge says of itself in heartbeat.txt.
struct ResolveStatus {
    bool running = false;
    std::optional<std::string> project;
    std::optional<std::string> timeline;
    std::optional<double> fps;
    std::optional<uint32_t> width;
    std::optional<uint32_t> height;
    std::optional<uint32_t> videoTracks;
    std::optional<int64_t> startFrame;
    std::optional<int64_t> ageSecs;
    std::optional<std::string> version;
};

// The heartbeat's text read against `now` (whole Unix seconds). Fresh means
// -3 <= now - ts <= 6; an age that does not fit in 64 bits is not fresh.
ResolveStatus parse_heartbeat(std::string_view text, int64_t now);

// heartbeat.txt of the comms folder against the system clock; a missing,
// unreadable or non-UTF-8 file is a bridge that is not running.
ResolveStatus read_heartbeat();

// The status as the page sees it, every key present, in this order.
nlohmann::ordered_json status_json(ResolveStatus const&);

// Whole seconds since 1970 (0 before it) and milliseconds likewise.
int64_t unix_seconds();
int64_t unix_milliseconds();

}
