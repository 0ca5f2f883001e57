#include "shell/app_paths.h"

#include <glib.h>

#include "app_identity.h"
#include "files/app_folders.h"

namespace tl::shell {

// The commands' resolver decides, so the window and the commands agree on the
// folder; GLib's answer only stands in when the environment names none.
std::string app_data_dir()
{
    return tl::app_data_dir().value_or(std::string(g_get_user_data_dir()) + "/" + config::bundle_identifier);
}

std::string app_cache_dir()
{
    return tl::app_cache_dir().value_or(std::string(g_get_user_cache_dir()) + "/" + config::bundle_identifier);
}

std::string documents_dir()
{
    char const* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return documents && *documents ? documents : home_dir();
}

std::string home_dir()
{
    return g_get_home_dir();
}

}
