/*
 * Installs and inspects the bridge Lua script in Resolve's script folders, and prepares the output
 * folder for layers. The install state prefers the first script folder that already holds the
 * script, otherwise the first folder. It compares that file byte for byte with what an install
 * would write. Install creates the comms folder with an empty stop file, then writes the script
 * atomically to every script folder, stopping at the first failure.
 */
#include "resolve/install.h"

#include "base/os_error.h"
#include "files/atomic_write.h"
#include "files/file_commands.h"
#include "resolve/bridge_script.h"
#include "resolve/comms_file.h"
#include "resolve/user_folders.h"

#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

constexpr char const* script_name = "/Tessaloom.lua";

bool exists(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::expected<std::string, std::string> current_dir()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return std::unexpected(last_os_error_text());
    return std::string(buffer);
}

}

BridgeInstallState bridge_install_state()
{
    BridgeInstallState state;
    auto dirs = resolve_script_dirs();
    // When the folders cannot be resolved, the error text goes into path and installed stays
    // false.
    if (!dirs) {
        state.path = dirs.error();
        return state;
    }
    state.path = dirs->front() + script_name;
    for (auto const& dir : *dirs) {
        if (exists(dir + script_name)) {
            state.path = dir + script_name;
            break;
        }
    }
    state.installed = exists(state.path);
    if (state.installed) {
        auto expected = bridge_script_text();
        auto text = read_comms_file(state.path);
        // upToDate is false when either text cannot be had; read_comms_file also refuses an
        // oversized or non-UTF-8 file.
        state.upToDate = expected && text && *text == *expected;
    }
    // The version comes from the embedded script, not from the installed file.
    state.version = bridge_script_version();
    return state;
}

nlohmann::ordered_json install_state_json(BridgeInstallState const& state)
{
    nlohmann::ordered_json json;
    json["installed"] = state.installed;
    json["upToDate"] = state.upToDate;
    json["path"] = state.path;
    json["version"] = state.version ? nlohmann::ordered_json(*state.version) : nlohmann::ordered_json();
    return json;
}

std::expected<std::string, std::string> install_bridge()
{
    if (auto dir = create_comms_dir()) {
        // O_NOFOLLOW refuses a symlink at the name, and O_NONBLOCK avoids waiting on a FIFO.
        // Failing to create the folder or the file does not stop the install.
        int fd = ::open((*dir + "/stop.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    auto dirs = resolve_script_dirs();
    if (!dirs)
        return std::unexpected(dirs.error());
    auto text = bridge_script_text();
    if (!text)
        return std::unexpected(text.error());
    std::string written;
    // Folders are written in order, so a failure leaves earlier ones written. On success the paths
    // are returned joined by line feeds.
    for (auto const& dir : *dirs) {
        if (auto made = create_folders(dir); !made)
            return std::unexpected("Could not create Resolve's script folder (" + dir + "): " + made.error());
        std::string path = dir + script_name;
        if (auto saved = write_atomic(path, *text); !saved)
            return std::unexpected("Could not write the bridge script: " + saved.error());
        if (!written.empty())
            written += '\n';
        written += path;
    }
    return written;
}

std::expected<std::string, std::string> prepare_layers_dir(std::string const& outputDir)
{
    if (outputDir.empty())
        return std::unexpected("Choose an output folder first.");
    std::string base = outputDir;
    // A relative folder is anchored at the current working directory.
    if (base.front() != '/') {
        auto here = current_dir();
        if (!here)
            return std::unexpected("Could not create the layers folder: " + here.error());
        base = *here + "/" + base;
    }
    // Trailing slashes are trimmed but a lone "/" is kept. So "/" yields "/Tessaloom-Resolve", and
    // "out//" becomes the working directory plus "/out/Tessaloom-Resolve".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string dir = (base == "/" ? "" : base) + "/Tessaloom-Resolve";
    if (auto made = create_folders(dir); !made)
        return std::unexpected("Could not create the layers folder: " + made.error());
    return dir;
}

}
