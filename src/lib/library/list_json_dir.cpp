#include "library/list_json_dir.h"

#include "base/os_error.h"
#include "export/unique_fd.h"
#include "library/library_json.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// What follows the last "."; a name whose only "." is its first character has
// no extension.
bool has_json_extension(std::string_view name)
{
    auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "json";
}

// Reads the whole file into `text` when it is a regular file within the cap.
// Opening without blocking keeps a FIFO from holding the worker until a
// writer comes.
bool read_item_file(int folder_fd, char const* name, std::string& text)
{
    UniqueFd fd(::openat(folder_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || size_t(info.st_size) > max_library_file_bytes)
        return false;
    // One byte of room past the stated size tells a file that grew meanwhile.
    text.resize(size_t(info.st_size) + 1);
    size_t used = 0;
    for (;;) {
        ssize_t got = ::read(fd.get(), text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        used += size_t(got);
        if (used == text.size()) {
            if (text.size() > max_library_file_bytes)
                return false;
            text.resize(std::min(text.size() * 2, max_library_file_bytes + 1));
        }
    }
    text.resize(used);
    return true;
}

}

std::string_view JsonObjects::operator[](size_t i) const
{
    size_t begin = i == 0 ? 1 : m_ends[i - 1] + 1;
    return std::string_view(m_joined).substr(begin, m_ends[i] - begin);
}

void JsonObjects::append_compact(std::string_view text)
{
    if (!m_ends.empty())
        m_joined += ',';
    size_t at = m_joined.size();
    m_joined.append(text);
    std::string_view added(m_joined.data() + at, text.size());
    m_joined.resize(at + compact_json_text(added, m_joined.data() + at));
    m_ends.push_back(m_joined.size());
}

std::string JsonObjects::take_array() &&
{
    m_joined += ']';
    return std::move(m_joined);
}

std::expected<JsonObjects, std::string> list_json_dir(std::string const& folder)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return std::unexpected(last_os_error_text());
    int const folder_fd = ::dirfd(dir.get());
    JsonObjects items;
    // One buffer for every file: the items are copied out compacted.
    std::string text;
    for (;;) {
        errno = 0;
        dirent const* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return std::unexpected(last_os_error_text());
            break;
        }
        if (!has_json_extension(entry->d_name) || entry->d_type == DT_DIR)
            continue;
        if (read_item_file(folder_fd, entry->d_name, text) && is_library_object_text(text))
            items.append_compact(text);
    }
    return items;
}

CommandResult respond_json_list(std::expected<JsonObjects, std::string> listed)
{
    if (!listed)
        return std::unexpected(std::move(listed).error());
    return CommandAnswer::json(std::move(*listed).take_array());
}

}
