#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace tl {

struct ProjectEntry {
    std::string file;
    std::optional<std::string> folder;
    std::optional<std::string> thumbnail;
    double mtime_ms;
};

// The projects of a projects folder in the order the folder lists them:
// each visible project file lying in it, and each visible sub-folder holding
// a project file directly, by its newest one. Only names and metadata are
// read, one level deep; the folder's own listing failing is the error.
std::expected<std::vector<ProjectEntry>, std::string> list_projects(std::string const& dir);

// The entries as the command answers them: a JSON array of objects with
// "file", "folder", "thumbnail" and "mtimeMs" in that order.
std::string project_entries_json(std::vector<ProjectEntry> const& entries);

}
