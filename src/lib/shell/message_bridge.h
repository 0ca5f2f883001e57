#pragma once

#include <webkit2/webkit2.h>

namespace tl::shell {

class Application;

inline constexpr char const* message_handler_name = "tlInvoke";

// The page's fast command channel: window.webkit.messageHandlers.tlInvoke
// .postMessage({cmd, args: JSON text} | {cmd, body: bytes, headers}) resolves
// with {ok: true, json: text} | {ok: true, bytes: ArrayBuffer} |
// {ok: false, error: message}. Bytes cross in one message each way instead
// of the scheme's small chunks.
void register_message_bridge(WebKitUserContentManager*, Application&);

}
