#include "library/list_json_dir.h"

#include "base/os_error.h"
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

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The whole file when it is a regular file within the cap. Opening without
// blocking keeps a FIFO from holding the worker until a writer comes.
std::optional<std::string> read_item_file(int folder_fd, char const* name)
{
    Fd fd(::openat(folder_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || size_t(info.st_size) > max_library_file_bytes)
        return std::nullopt;
    std::string text(size_t(info.st_size), '\0');
    size_t used = 0;
    // One byte of room past the stated size tells a file that grew meanwhile.
    text.resize(text.size() + 1);
    for (;;) {
        ssize_t got = ::read(fd.get(), text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        used += size_t(got);
        if (used == text.size()) {
            if (text.size() > max_library_file_bytes)
                return std::nullopt;
            text.resize(std::min(text.size() * 2, max_library_file_bytes + 1));
        }
    }
    text.resize(used);
    return text;
}

}

std::expected<JsonTexts, std::string> list_json_dir(std::string const& folder)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return std::unexpected(last_os_error_text());
    int const folder_fd = ::dirfd(dir.get());
    JsonTexts items;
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
        auto text = read_item_file(folder_fd, entry->d_name);
        if (!text || !is_library_object_text(*text))
            continue;
        // Pretty files travel compact: smaller answers, one line each.
        compact_json_text(*text);
        items.push_back(std::move(*text));
    }
    return items;
}

CommandResult respond_json_list(std::expected<JsonTexts, std::string> listed)
{
    if (!listed)
        return std::unexpected(std::move(listed).error());
    size_t size = 2;
    for (auto const& text : *listed)
        size += text.size() + 1;
    std::string answer;
    answer.reserve(size);
    answer += '[';
    for (size_t i = 0; i < listed->size(); ++i) {
        if (i)
            answer += ',';
        answer += (*listed)[i];
    }
    answer += ']';
    return CommandAnswer::json(std::move(answer));
}

}
