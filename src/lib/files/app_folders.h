#pragma once

#include <expected>
#include <string>

namespace tl {

// The application's data and cache folders, resolved from the environment at
// every call (never cached, so a changed XDG_* variable is seen at once) and
// never created here. A relative XDG_* value is ignored, as the XDG rules say;
// without it and without HOME the folder is unknown: "unknown path".
std::expected<std::string, std::string> app_data_dir();
std::expected<std::string, std::string> app_cache_dir();
std::expected<std::string, std::string> app_config_dir();

}
