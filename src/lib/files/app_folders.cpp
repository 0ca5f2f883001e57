#include "files/app_folders.h"

#include "app_identity.h"

#include <cstdlib>
#include <string_view>

namespace tl {

namespace {

std::expected<std::string, std::string> xdg_folder(char const* variable, std::string_view home_relative)
{
    char const* value = std::getenv(variable);
    if (value && value[0] == '/')
        return std::string(value) + "/" + config::bundle_identifier;
    char const* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/" + std::string(home_relative) + "/" + config::bundle_identifier;
    return std::unexpected(std::string("unknown path"));
}

}

std::expected<std::string, std::string> app_data_dir()
{
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::expected<std::string, std::string> app_cache_dir()
{
    return xdg_folder("XDG_CACHE_HOME", ".cache");
}

std::expected<std::string, std::string> app_config_dir()
{
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

}
