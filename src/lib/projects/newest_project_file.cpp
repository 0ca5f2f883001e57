/*
 * Scans one folder listing for the project file with the latest modification time; the string
 * overload only opens a reader and delegates to the first.
 */
#include "projects/newest_project_file.h"

#include "base/utf8.h"
#include "projects/folder_reader.h"
#include "projects/project_paths.h"

namespace tl {

namespace {

bool newer(struct timespec const& a, struct timespec const& b)
{
    // Seconds decide first and nanoseconds only on a tie: (5 s, 20 ns) is newer than (5 s, 10 ns).
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}

std::optional<ProjectFile> newest_project_file(FolderReader& folder)
{
    if (!folder.is_open())
        return std::nullopt;
    std::optional<ProjectFile> newest;
    while (dirent const* entry = folder.next()) {
        std::string_view name = entry->d_name;
        if (!is_project_file(name) || !is_valid_utf8(name))
            continue;
        auto info = folder.stat(entry->d_name, true);
        if (!info || !S_ISREG(info->st_mode))
            continue;
        // Only a strictly newer file replaces the current one, so among equal times the first
        // listed stays.
        if (!newest || newer(info->st_mtim, newest->modified))
            newest = ProjectFile { std::string(name), info->st_mtim, modified_ms(*info) };
    }
    return newest;
}

std::optional<ProjectFile> newest_project_file(std::string const& folder)
{
    FolderReader reader(folder);
    return newest_project_file(reader);
}

}
