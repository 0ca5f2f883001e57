/*
 * Reads, writes, deletes and tests files by path, and creates chains of folders, reporting
 * failures as the system's error text. Reads go through read_whole, which grows one buffer until
 * end of file; text reads also demand valid UTF-8. Saves first create the missing parent folders,
 * then replace the file atomically, and binary saves take the same route as text saves. Every
 * entry point refuses a path holding a NUL.
 */
#include "files/file_commands.h"

#include "base/os_error.h"
#include "dispatch/raw_body.h"
#include "files/atomic_write.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

bool is_folder(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Example: "/a/b/" trims to "/a/b" and gives "/a"; "/x" gives "/"; "x" gives an empty string,
// meaning there is no parent to create.
std::string parent_of(std::string const& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    auto slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}

std::expected<std::string, std::string> read_whole(std::string const& path)
{
    if (has_nul(path))
        return std::unexpected(nul_in_path);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    struct stat info;
    // A regular file gets its size plus one byte, so the read that reports end of file needs no
    // resize. Other files start at 64 KiB and double. Example: a 10-byte file reads 10, then 0,
    // and is cut to 10.
    size_t room = 1 << 16;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        room = size_t(info.st_size) + 1;
    std::string data(room, '\0');
    size_t used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        ssize_t got = ::read(fd, data.data() + used, data.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first because close may overwrite it.
            int error = errno;
            ::close(fd);
            return std::unexpected(os_error_text(error));
        }
        if (got == 0)
            break;
        used += size_t(got);
    }
    data.resize(used);
    ::close(fd);
    return data;
}

std::expected<void, std::string> create_parent(std::string const& path)
{
    std::string parent = parent_of(path);
    if (parent.empty())
        return {};
    return create_folders(parent);
}

}

std::expected<void, std::string> create_folders(std::string const& path)
{
    if (path.empty())
        return {};
    if (has_nul(path))
        return std::unexpected(nul_in_path);
    // ENOENT means a parent is missing: the parents are made recursively, then this folder is
    // tried once more. The parent != path test stops at "/".
    if (::mkdir(path.c_str(), 0777) == 0)
        return {};
    int error = errno;
    if (error == ENOENT) {
        std::string parent = parent_of(path);
        if (!parent.empty() && parent != path) {
            if (auto made = create_folders(parent); !made)
                return made;
            if (::mkdir(path.c_str(), 0777) == 0)
                return {};
            error = errno;
        }
    }
    // Any other failure, such as EEXIST, counts as success when a folder already stands there; a
    // plain file of that name keeps the error.
    if (is_folder(path))
        return {};
    return std::unexpected(os_error_text(error));
}

std::expected<std::string, std::string> read_text_file(std::string const& path)
{
    auto data = read_whole(path);
    if (!data)
        return data;
    if (!check_utf8(*data))
        return std::unexpected("stream did not contain valid UTF-8");
    return data;
}

std::expected<void, std::string> save_text_file(std::string const& path, std::string_view contents)
{
    if (has_nul(path))
        return std::unexpected(nul_in_path);
    if (auto made = create_parent(path); !made)
        return made;
    return write_atomic(path, contents);
}

std::expected<std::string, std::string> read_binary_file(std::string const& path)
{
    return read_whole(path);
}

std::expected<void, std::string> save_binary_file(std::string const& path, std::string_view bytes)
{
    // The same route as text; the UTF-8 check belongs to reading only.
    return save_text_file(path, bytes);
}

std::expected<void, std::string> delete_file(std::string const& path)
{
    if (has_nul(path))
        return std::unexpected(nul_in_path);
    // A file that is already gone counts as deleted.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return {};
    return std::unexpected(last_os_error_text());
}

bool file_exists(std::string const& path)
{
    struct stat info;
    return !has_nul(path) && ::stat(path.c_str(), &info) == 0;
}

}
