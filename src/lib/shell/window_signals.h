#pragma once

#include <webkit2/webkit2.h>

#include "app_context.h"

namespace tl::shell {

class Application;

// Close requests, zoom keys, page loads, the navigation lock, file drops and
// the end of the window.
void connect_window_signals(Application&, config::WindowConfig const&);

// Lets WebKitWebDriver drive the window: sessions get the main view.
void connect_automation(Application&, WebKitWebContext*);

// The zoom level one step in `direction` (+1 in, -1 out, 0 back to 100%).
double next_zoom_level(double current, int direction);

}
