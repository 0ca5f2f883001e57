#pragma once

#include "app/event_sink.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

namespace tl::auth {

struct ListenerTiming {
    std::chrono::milliseconds lifetime = std::chrono::seconds(600);
    std::chrono::milliseconds idle_pause = std::chrono::milliseconds(100);
    // For the whole request line, however many segments it comes in.
    std::chrono::milliseconds receive_timeout = std::chrono::milliseconds(5000);
};

inline constexpr size_t request_bytes = 8192;

// Opens a one-shot listener on 127.0.0.1 at a port the system picks and
// returns the port. Its thread answers connections until a GET of
// "/callback?" carries "state=" + `state`, then sends "auth-callback" with the
// query to `events`; it ends then, after `lifetime`, or as soon as a later
// call has started another listener. Fails with the system's error text.
std::expected<uint16_t, std::string> listen(EventSink events, std::string state, ListenerTiming timing = {});

}
