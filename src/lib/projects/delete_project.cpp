#include "projects/delete_project.h"

#include "base/os_error.h"
#include "files/file_commands.h"
#include "projects/newest_project_file.h"
#include "projects/project_paths.h"

#include <cerrno>

#include <unistd.h>

namespace tl {

namespace {

// The page names the folder beside the file; a folder that is not the file's
// own is never cleaned, whatever it holds.
bool is_own_folder(std::string const& file, std::string const& folder)
{
    auto own = canonical_path(parent_folder(file));
    auto given = canonical_path(folder);
    return own && given && *own == *given;
}

}

std::expected<void, std::string> delete_project(std::string const& file, std::optional<std::string> const& folder)
{
    if (!is_project_file(last_component(file)))
        return std::unexpected(not_a_project_file);
    if (has_nul(file) || (folder && has_nul(*folder)))
        return std::unexpected(nul_in_path);
    bool clean = folder && is_own_folder(file, *folder);
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(last_os_error_text());
    if (clean && !newest_project_file(*folder)) {
        ::unlink(join_path(*folder, thumbnail_name).c_str());
        ::rmdir(folder->c_str());
    }
    return {};
}

}
