/*
 * Resolves each library's folder inside the application data folder and creates it with its
 * ancestors on every call, so a successful result names a folder that exists.
 */
#include "library/library_folders.h"

#include "dispatch/try.h"
#include "files/app_folders.h"
#include "files/file_commands.h"

namespace tl {

namespace {

std::expected<std::string, std::string> library_dir(char const* name)
{
    std::string folder = TL_TRY(app_data_dir()) + "/" + name;
    TL_TRY_VOID(create_folders(folder));
    return folder;
}

}

std::expected<std::string, std::string> gauges_dir()
{
    return library_dir("gauges");
}

std::expected<std::string, std::string> profiles_dir()
{
    return library_dir("profiles");
}

std::expected<std::string, std::string> drafts_dir()
{
    return library_dir("drafts");
}

}
