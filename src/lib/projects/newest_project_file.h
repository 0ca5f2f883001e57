#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

namespace tl {

class FolderReader;

struct ProjectFile {
    std::string name;
    struct timespec modified;
    double mtime_ms;
};

// The newest project file lying directly in the folder (links followed; on
// equal times the one listed first), or nothing when there is none or the
// folder cannot be listed. A failed read ends the search with what was found.
std::optional<ProjectFile> newest_project_file(FolderReader& folder);
std::optional<ProjectFile> newest_project_file(std::string const& folder);

}
