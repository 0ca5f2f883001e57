/*
 * Picks the ffmpeg program to launch and words the error when launching it fails. ffmpeg_path
 * tries an environment override, then a binary bundled beside the running executable, then a plain
 * name left to the search path. launch_error adds a distribution-specific install command when the
 * program was not found.
 */
#include "export/ffmpeg_locate.h"

#include "base/os_error.h"
#include "export/install_hint.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace tl {

static std::string resource_ffmpeg()
{
    std::error_code error;
    // /proc/self/exe is Linux's link to the running executable; when it cannot be read there is no
    // bundled candidate.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (exe.parent_path() / "binaries" / "ffmpeg").string();
}

std::string ffmpeg_path()
{
    if (char const* named = std::getenv("TESSALOOM_FFMPEG"); named && *named) {
        struct stat info;
        // Only existence and not being a folder are checked, not whether the file can be run; a
        // bare name given to stat resolves against the working folder.
        if (::stat(named, &info) == 0 && !S_ISDIR(info.st_mode)) {
            std::string path = named;
            // A bare name is the file in the working folder, not a PATH lookup.
            return path.find('/') == std::string::npos ? "./" + path : path;
        }
    }
    // Any entry at that path is taken, a folder included.
    if (auto bundled = resource_ffmpeg(); !bundled.empty()) {
        struct stat info;
        if (::stat(bundled.c_str(), &info) == 0)
            return bundled;
    }
    return "ffmpeg";
}

std::string launch_error(std::string const& program, int error)
{
    if (error == ENOENT)
        return "ffmpeg not found — install it (" + ffmpeg_install_command() + ") or set TESSALOOM_FFMPEG to a binary";
    return "failed to launch ffmpeg (" + program + "): " + os_error_text(error);
}

}
