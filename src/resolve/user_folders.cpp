/*
 * Works out the bridge's folders from the environment: the user data home, the editor's scripts
 * folder under it and the comms folder, all read fresh on each call. A variable counts only when
 * it is absolute and valid UTF-8. create_comms_dir builds on bridge_comms_dir: it creates the
 * parents first and then the last folder with owner-only permissions.
 */
#include "resolve/user_folders.h"

#include "base/os_error.h"
#include "files/file_commands.h"
#include "model/utf8.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <sys/stat.h>

#include "app_identity.h"

namespace tl {

namespace {

// A relative value would name one folder here and another inside the editor,
// which runs in a folder of its own.
char const* absolute_variable(char const* name)
{
    // A missing, relative or non-UTF-8 value is treated as unset, so callers fall through to their
    // next choice.
    char const* value = std::getenv(name);
    if (!value || value[0] != '/' || !is_valid_utf8(value))
        return nullptr;
    return value;
}

std::string joined(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // Trailing slashes are dropped but a lone "/" is kept, so joined("/", "x") is "/x" and
    // joined("/a//", "x") is "/a/x".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
}

}

std::expected<std::string, std::string> user_data_home()
{
    if (char const* data = absolute_variable("XDG_DATA_HOME"))
        return std::string(data);
    if (char const* home = absolute_variable("HOME"))
        return joined(home, ".local/share");
    return std::unexpected("HOME is not set");
}

std::expected<std::vector<std::string>, std::string> resolve_script_dirs()
{
    auto data = user_data_home();
    if (!data)
        return std::unexpected(data.error());
    return std::vector<std::string> { joined(*data, "DaVinciResolve/Fusion/Scripts/Utility") };
}

std::expected<std::string, std::string> bridge_comms_dir()
{
    if (char const* shared = absolute_variable("PUBLIC"))
        return joined(shared, "tessaloom-resolve");
    auto data = user_data_home();
    if (!data)
        return std::unexpected(data.error());
    // Without PUBLIC, the comms folder sits inside a folder named by the bundle identifier under
    // the data home.
    return joined(joined(*data, config::bundle_identifier), "tessaloom-resolve");
}

std::expected<std::string, std::string> create_comms_dir()
{
    auto dir = bridge_comms_dir();
    if (!dir)
        return dir;
    auto slash = dir->rfind('/');
    // For a path such as "/x" the slash is at 0 and there is no parent to create.
    if (slash > 0) {
        if (auto made = create_folders(dir->substr(0, slash)); !made)
            return std::unexpected(made.error());
    }
    // 0700 applies only when the folder is created here; a folder that already exists keeps its
    // own mode.
    if (::mkdir(dir->c_str(), 0700) == 0)
        return dir;
    // errno is saved before stat, which may overwrite it.
    int error = errno;
    struct stat info;
    // An existing folder counts as success, so a second send reuses it instead of failing on
    // EEXIST.
    if (::stat(dir->c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return dir;
    return std::unexpected(os_error_text(error));
}

}
