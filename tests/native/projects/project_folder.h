/*
 * Test helpers that work on the file system through POSIX calls. They set modification times, read
 * lstat data, check whether a path exists without following a final symlink, and list folders
 * either in raw directory order or as a sorted recursive tree.
 */
#pragma once

#include "files/temp_folder.h"

#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tl::testing {

// Access and modification times both get the same value. AT_SYMLINK_NOFOLLOW changes a symlink's
// own times, not those of its target.
inline void set_mtime(std::string const& path, time_t seconds, long nanoseconds = 0)
{
    struct timespec const times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline struct stat stat_of(std::string const& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// lstat is used, so a dangling symlink still counts as existing.
inline bool exists(std::string const& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Names in the order the file system lists them.
inline std::vector<std::string> listing_order(std::string const& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // readdir also yields "." and "..", so they are filtered out here.
    while (dirent const* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Every file below a folder, as paths relative to it, sorted.
inline std::vector<std::string> tree_of(std::string const& folder)
{
    std::vector<std::string> paths;
    // Folders that are not symlinks get a trailing slash so tests can tell them from files. The
    // iterator does not follow directory symlinks by default, so a linked folder is listed without
    // a slash and its contents are not walked.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.push_back(std::filesystem::relative(entry.path(), folder).string() + (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
    // Iteration order depends on the file system, so the paths are sorted to make comparisons
    // stable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}
