#pragma once

#include <expected>
#include <string>

namespace tl {

// The application's data and cache folders, read from the environment at
// every call: $XDG_DATA_HOME (else $HOME/.local/share) and $XDG_CACHE_HOME
// (else $HOME/.cache), joined with the bundle identifier. Only absolute
// values count; when neither variable gives one the error is "unknown path".
// Nothing is created.
std::expected<std::string, std::string> app_data_dir();
std::expected<std::string, std::string> app_cache_dir();

}
