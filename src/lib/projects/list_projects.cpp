/*
 * Lists one projects folder through FolderReader, builds a ProjectEntry for each loose project
 * file and for each sub-folder holding one, and serializes the entries by hand.
 */
#include "projects/list_projects.h"

#include "base/os_error.h"
#include "base/utf8.h"
#include "files/file_commands.h"
#include "projects/folder_reader.h"
#include "projects/json_text.h"
#include "projects/newest_project_file.h"
#include "projects/project_paths.h"

namespace tl {

std::expected<std::vector<ProjectEntry>, std::string> list_projects(std::string const& dir)
{
    // A NUL would cut the path short once it is passed as a C string.
    if (has_nul(dir))
        return std::unexpected(nul_in_path);
    FolderReader folder(dir);
    if (!folder.is_open())
        return std::unexpected(os_error_text(folder.error()));
    std::vector<ProjectEntry> entries;
    while (dirent const* entry = folder.next()) {
        std::string_view name = entry->d_name;
        // Hidden names and names that are not valid UTF-8 are skipped, so entry names need no
        // replacement in the JSON.
        if (name.front() == '.' || !is_valid_utf8(name))
            continue;
        // Links are followed, so a link counts as its target, and a broken link fails and is
        // skipped.
        auto info = folder.stat(entry->d_name, true);
        if (!info)
            continue;
        if (S_ISDIR(info->st_mode)) {
            // The inner folder is opened relative to the open outer one. A folder without a
            // project file gives no newest and is skipped.
            FolderReader inner(folder.fd(), entry->d_name);
            auto newest = newest_project_file(inner);
            if (!newest)
                continue;
            std::string path = join_path(dir, name);
            std::optional<std::string> thumbnail;
            // The thumbnail is recorded only when it is a regular file.
            if (inner.is_open()) {
                auto thumb = inner.stat(thumbnail_name.data(), true);
                if (thumb && S_ISREG(thumb->st_mode))
                    thumbnail = join_path(path, thumbnail_name);
            }
            // The folder's entry takes its file and time from the newest project file.
            entries.push_back({ join_path(path, newest->name), path, std::move(thumbnail), newest->mtime_ms });
        } else if (S_ISREG(info->st_mode) && is_project_file(name)) {
            // A loose file has no folder or thumbnail.
            entries.push_back({ join_path(dir, name), std::nullopt, std::nullopt, modified_ms(*info) });
        }
    }
    return entries;
}

std::string project_entries_json(std::vector<ProjectEntry> const& entries)
{
    std::string out = "[";
    for (auto const& entry : entries) {
        // `out` is longer than "[" once any object is written, so commas go before every object
        // but the first.
        if (out.size() > 1)
            out += ',';
        out += "{\"file\":";
        append_json_string(out, entry.file);
        out += ",\"folder\":";
        append_json_string_or_null(out, entry.folder);
        out += ",\"thumbnail\":";
        append_json_string_or_null(out, entry.thumbnail);
        out += ",\"mtimeMs\":";
        append_json_number(out, entry.mtime_ms);
        out += '}';
    }
    out += ']';
    return out;
}

}
