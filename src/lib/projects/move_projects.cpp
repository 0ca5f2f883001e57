/*
 * Moves the projects of one folder into another. projects_in lists the candidates first: loose
 * project files, and subfolders that directly hold one. move_projects then checks both folders
 * and, for each candidate, takes a free name from unique_destination and calls move_file or
 * move_project_folder, stopping at the first error.
 */
#include "projects/move_projects.h"

#include "base/os_error.h"
#include "base/utf8.h"
#include "dispatch/try.h"
#include "files/file_commands.h"
#include "projects/folder_reader.h"
#include "projects/move_file.h"
#include "projects/newest_project_file.h"
#include "projects/project_paths.h"
#include "projects/unique_destination.h"

#include <vector>

#include <unistd.h>

namespace tl {

namespace {

enum class Kind { ProjectFile, ProjectFolder };

struct Candidate {
    std::string name;
    Kind kind;
};

// The projects of `from`, gathered before anything moves so that the
// listing is not read while its entries leave.
std::expected<std::vector<Candidate>, std::string> projects_in(std::string const& from)
{
    FolderReader folder(from);
    if (!folder.is_open())
        return std::unexpected(os_error_text(folder.error()));
    std::vector<Candidate> found;
    while (dirent const* entry = folder.next()) {
        std::string_view name = entry->d_name;
        // Hidden entries and names that are not valid UTF-8 are never candidates; an entry whose
        // stat fails is skipped rather than ending the listing.
        if (name.front() == '.' || !is_valid_utf8(name))
            continue;
        auto info = folder.stat(entry->d_name, true);
        if (!info)
            continue;
        if (S_ISREG(info->st_mode) && is_project_file(name)) {
            found.push_back({ std::string(name), Kind::ProjectFile });
        } else if (S_ISDIR(info->st_mode)) {
            // The subfolder is opened through the outer listing's descriptor, and counts as a
            // project only when newest_project_file finds a project file directly in it.
            FolderReader inner(folder.fd(), entry->d_name);
            if (newest_project_file(inner))
                found.push_back({ std::string(name), Kind::ProjectFolder });
        }
    }
    return found;
}

// The project's own files: its project files and thumbnail. Videos and
// exports beside them keep the old folder.
std::expected<void, std::string> move_project_folder(std::string const& old_folder, std::string const& new_folder)
{
    // mkdir refuses an existing path, so a folder that appeared after unique_destination checked
    // ends the move with an error instead of being merged into.
    if (::mkdir(new_folder.c_str(), 0777) != 0)
        return std::unexpected(last_os_error_text());
    std::vector<std::string> names;
    {
        // The names are collected in this block, so the reader's lifetime ends before any file
        // leaves the folder.
        FolderReader folder(old_folder);
        if (!folder.is_open())
            return std::unexpected(os_error_text(folder.error()));
        while (dirent const* entry = folder.next()) {
            std::string_view name = entry->d_name;
            if ((!is_project_file(name) && name != thumbnail_name) || !is_valid_utf8(name))
                continue;
            auto info = folder.stat(entry->d_name, true);
            if (info && S_ISREG(info->st_mode))
                names.emplace_back(name);
        }
    }
    for (auto const& name : names)
        TL_TRY_VOID(move_file(join_path(old_folder, name), join_path(new_folder, name)));
    ::rmdir(old_folder.c_str());
    return {};
}

}

std::expected<uint64_t, std::string> move_projects(std::string const& from, std::string const& to)
{
    if (has_nul(from) || has_nul(to))
        return std::unexpected(nul_in_path);
    // The destination must exist before canonical_path can resolve it.
    TL_TRY_VOID(create_folders(to));
    auto from_real = TL_TRY(canonical_path(from));
    auto to_real = TL_TRY(canonical_path(to));
    if (from_real == to_real)
        return std::unexpected(already_projects_folder);
    // Checked both ways on resolved paths: from /p to /p/new is refused, and so is the reverse.
    if (path_within(from_real, to_real) || path_within(to_real, from_real))
        return std::unexpected(folder_inside_other);

    auto projects = TL_TRY(projects_in(from));
    uint64_t moved = 0;
    for (auto const& project : projects) {
        auto source = join_path(from, project.name);
        auto destination = unique_destination(to, project.name);
        if (project.kind == Kind::ProjectFile)
            TL_TRY_VOID(move_file(source, destination));
        else
            TL_TRY_VOID(move_project_folder(source, destination));
        ++moved;
    }
    return moved;
}

}
