/*
 * Lists one folder's regular files with watched extensions, recording each one's joined path, size
 * and modification time, and renders such a list as JSON text. Entries are checked cheaply by name
 * first, then by the listing's type hint, and only then with a stat.
 */
#include "projects/scan_watch_dir.h"

#include "base/os_error.h"
#include "base/utf8.h"
#include "files/file_commands.h"
#include "projects/folder_reader.h"
#include "projects/json_text.h"
#include "projects/project_paths.h"

#include <array>

namespace tl {

namespace {

bool is_watched_name(std::string_view name)
{
    // A name needs something before its four-character extension: "x.mp4" qualifies, while "mp4"
    // and ".mp4" do not.
    if (name.size() <= 4 || name.front() == '.')
        return false;
    std::array<char, 4> ending;
    for (size_t i = 0; i < 4; ++i) {
        char c = name[name.size() - 4 + i];
        ending[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    std::string_view lower(ending.data(), ending.size());
    return lower == ".fit" || lower == ".gpx" || lower == ".mp4" || lower == ".mov";
}

}

std::expected<std::vector<WatchFileEntry>, std::string> scan_watch_dir(std::string const& dir)
{
    if (has_nul(dir))
        return std::unexpected(nul_in_path);
    FolderReader folder(dir);
    if (!folder.is_open())
        return std::unexpected(os_error_text(folder.error()));
    std::vector<WatchFileEntry> entries;
    while (dirent const* entry = folder.next()) {
        std::string_view name = entry->d_name;
        if (!is_watched_name(name) || !is_valid_utf8(name))
            continue;
        // The listing's type hint drops links, folders and the like without a stat; DT_UNKNOWN,
        // from file systems that report no type, falls through to the stat below.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        auto info = folder.stat(entry->d_name, false);
        if (!info || !S_ISREG(info->st_mode))
            continue;
        // The path keeps `dir` as given, not resolved.
        entries.push_back({ join_path(dir, name), uint64_t(info->st_size), modified_ms(*info) });
    }
    return entries;
}

std::string watch_entries_json(std::vector<WatchFileEntry> const& entries)
{
    std::string out = "[";
    for (auto const& entry : entries) {
        // Every element after the first gets a comma, since only "[" has been written before the
        // first.
        if (out.size() > 1)
            out += ',';
        out += "{\"path\":";
        append_json_string(out, entry.path);
        out += ",\"size\":";
        out += std::to_string(entry.size);
        out += ",\"mtimeMs\":";
        append_json_number(out, entry.mtime_ms);
        out += '}';
    }
    out += ']';
    return out;
}

}
