#include "files/app_folders.h"

#include "app_identity.h"

#include <cstdlib>
#include <string_view>

namespace tl {

namespace {

// A relative value would put the user's library wherever the process was
// started, so it counts as unset (as the XDG base directory rules say).
char const* absolute_variable(char const* name)
{
    char const* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

std::expected<std::string, std::string> base_folder(char const* variable, std::string_view below_home)
{
    if (char const* base = absolute_variable(variable))
        return std::string(base) + "/" + config::bundle_identifier;
    if (char const* home = absolute_variable("HOME"))
        return std::string(home) + "/" + std::string(below_home) + "/" + config::bundle_identifier;
    return std::unexpected("unknown path");
}

}

std::expected<std::string, std::string> app_data_dir()
{
    return base_folder("XDG_DATA_HOME", ".local/share");
}

std::expected<std::string, std::string> app_cache_dir()
{
    return base_folder("XDG_CACHE_HOME", ".cache");
}

}
