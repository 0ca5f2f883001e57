#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "shell/application.h"

namespace tl::shell {

// The shell plugins, registered by the run routine in this order.
Plugin opener_plugin();
Plugin dialog_plugin();
Plugin updater_plugin();
Plugin process_plugin();

// The shell's own core operations that the page uses: app, path, window,
// webview. Granted keys without an operation here answer "not found".
std::vector<Plugin> core_modules();

// The page's way to the user's secrets (the session token, the CARTO key).
Plugin secrets_module();

// Opens a URL with the system's handler when the opener's URL rules allow it;
// otherwise "Not allowed to open url URL".
std::expected<void, std::string> open_url_with_rules(
    Application&, std::string const& url, std::optional<std::string> const& program);

}
