#pragma once

#include <webkit2/webkit2.h>

namespace tl::shell {

class Application;

inline constexpr char const* app_scheme = "tessaloom";
inline constexpr char const* app_origin = "tessaloom://app";

// Serves everything of the app's origin on one secure scheme: the embedded UI
// files at /PATH, commands at POST /__cmd/NAME, local files at
// /__file/ABSOLUTE-PATH (percent-encoded, Range requests answered).
void register_app_scheme(WebKitWebContext*, Application&);

}
