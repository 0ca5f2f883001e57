#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

// One open folder read entry by entry. Metadata is asked relative to the
// open folder, so a folder renamed meanwhile is still the one being read.
class FolderReader {
public:
    explicit FolderReader(std::string const& path)
        : m_dir(::opendir(path.c_str()))
        , m_error(m_dir ? 0 : errno)
    {
    }
    // A folder inside an open one, opened by its name there.
    FolderReader(int parent_fd, char const* name)
    {
        int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        m_error = m_dir ? 0 : errno;
        if (fd >= 0 && !m_dir)
            ::close(fd);
    }
    ~FolderReader()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    FolderReader(FolderReader const&) = delete;
    FolderReader& operator=(FolderReader const&) = delete;

    bool is_open() const { return m_dir != nullptr; }
    // The errno of the failed open or of the read that ended the listing.
    int error() const { return m_error; }
    int fd() const { return ::dirfd(m_dir); }

    // The next entry other than "." and ".."; nullptr at the end or when
    // reading fails (then `error()` is set). Reading cannot resume past a
    // failed read, so that ends the listing.
    dirent const* next()
    {
        for (;;) {
            errno = 0;
            dirent const* entry = ::readdir(m_dir);
            if (!entry) {
                m_error = errno;
                return nullptr;
            }
            std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                return entry;
        }
    }

    // Metadata of an entry, links followed or not.
    std::optional<struct stat> stat(char const* name, bool follow_links) const
    {
        struct stat info;
        if (::fstatat(fd(), name, &info, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return info;
    }

private:
    DIR* m_dir = nullptr;
    int m_error = 0;
};

}
