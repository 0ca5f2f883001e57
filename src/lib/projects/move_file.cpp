/*
 * Moves a file without replacing anything at the destination. move_file tries an atomic no-replace
 * rename, and only when the file systems differ or that rename is unsupported falls back to
 * copy_file and then unlinks the source. copy_file creates the destination exclusively, copies the
 * bytes with copy_content, restores mode and times, fsyncs, and removes a partial copy on failure.
 */
#include "projects/move_file.h"

#include "base/os_error.h"
#include "export/unique_fd.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

// Null offsets make both calls advance the descriptors' own file offsets, so the read loop below
// carries on where the kernel copy stopped.
std::expected<void, std::string> copy_content(int from, int to, off_t size)
{
    off_t done = 0;
    while (done < size) {
        ssize_t sent = ::copy_file_range(from, nullptr, to, nullptr, size_t(size - done), 0);
        // When copy_file_range is unavailable or refuses, that step uses sendfile instead, whose
        // arguments come in the order destination, source.
        if (sent < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            sent = ::sendfile(to, from, nullptr, size_t(size - done));
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(last_os_error_text());
        }
        // Zero means the source ended early; the read loop then also sees zero and reports
        // success.
        if (sent == 0)
            break;
        done += sent;
    }
    // A file that grew since its size was read is copied to its end.
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(last_os_error_text());
        }
        if (got == 0)
            return {};
        // write may take fewer bytes than given, so the rest is written again.
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::write(to, buffer + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return std::unexpected(last_os_error_text());
            }
            written += put;
        }
    }
}

// Content, mode and times, flushed to disk before the source may go.
std::expected<void, std::string> copy_file(std::string const& source, std::string const& destination)
{
    // O_NONBLOCK keeps opening a FIFO or device from blocking before fstat refuses it; O_NOCTTY
    // stops a terminal from becoming the controlling one.
    UniqueFd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (from.get() < 0)
        return std::unexpected(last_os_error_text());
    struct stat info;
    if (::fstat(from.get(), &info) != 0)
        return std::unexpected(last_os_error_text());
    if (!S_ISREG(info.st_mode))
        return std::unexpected("the source path is neither a regular file nor a symlink to a regular file");
    // O_EXCL with O_NOFOLLOW: nothing already there, not even a link, is written through.
    UniqueFd to(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The 0600 creation mode limits access until fchmod copies the source's mode.
    if (to.get() < 0)
        return std::unexpected(last_os_error_text());
    auto copied = copy_content(from.get(), to.get(), info.st_size);
    if (copied) {
        // These are the source's access and modification times.
        struct timespec const times[2] = { info.st_atim, info.st_mtim };
        // The 07777 mask keeps permission, setuid, setgid and sticky bits and drops the file-type
        // bits.
        if (::fchmod(to.get(), info.st_mode & 07777) != 0 || ::futimens(to.get(), times) != 0 || ::fsync(to.get()) != 0)
            copied = std::unexpected(last_os_error_text());
    }
    // The partial destination can be removed, since O_EXCL means this call created it.
    if (!copied)
        ::unlink(destination.c_str());
    return copied;
}

}

std::expected<void, std::string> move_file(std::string const& source, std::string const& destination)
{
    // RENAME_NOREPLACE fails with EEXIST when the destination exists, and that error is returned.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // Only another file system, or one that cannot rename without replacing,
    // falls back to copying; any other refusal is the answer.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
        return std::unexpected(last_os_error_text());
    if (auto copied = copy_file(source, destination); !copied)
        return copied;
    // If this unlink fails, both files exist and the error is returned.
    if (::unlink(source.c_str()) != 0)
        return std::unexpected(last_os_error_text());
    return {};
}

}
