/*
 * Finds a free path for a name in a folder by probing with lstat, counting up from 2 until a name
 * is not taken.
 */
#include "projects/unique_destination.h"

#include "projects/project_paths.h"

#include <sys/stat.h>

namespace tl {

namespace {

bool taken(std::string const& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

}

std::string unique_destination(std::string_view folder, std::string_view name)
{
    std::string candidate = join_path(folder, name);
    if (!taken(candidate))
        return candidate;
    std::string_view stem = name;
    std::string_view suffix;
    // Only the lower-case ending is kept apart: "trip.overlay.json" becomes "trip 2.overlay.json",
    // while "clip.mp4" becomes "clip.mp4 2".
    if (name.ends_with(project_file_ending)) {
        stem = name.substr(0, name.size() - project_file_ending.size());
        suffix = project_file_ending;
    }
    for (unsigned n = 2;; ++n) {
        candidate = join_path(folder, std::string(stem) + " " + std::to_string(n) + std::string(suffix));
        if (!taken(candidate))
            return candidate;
    }
}

}
