/*
 * Replaces a file by writing a uniquely named temporary sibling, flushing, closing and renaming it
 * over the target, so readers see either the old content or the new. The target is first resolved
 * through realpath so that a link's destination is replaced. A process-wide atomic counter,
 * together with the process id, keeps temporary names distinct. Any failure after the temporary
 * exists closes and removes it.
 */
#include "files/atomic_write.h"

#include "base/os_error.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

// Drawn with fetch_add, so concurrent writers in one process never share a temporary name.
std::atomic<unsigned long long> temp_counter { 0 };

std::string resolve_target(std::string const& target)
{
    // realpath follows symbolic links; when it fails, as for a target not yet created, the path is
    // used as given.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(target.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : target;
}

// The resolved path with its last component replaced by `name`; appended
// when the path ends in a folder-like component.
std::string sibling(std::string const& path, std::string const& name)
{
    // Example: "/a/b.txt" gives "/a/" + name, "/a/" gives "/a/" + name, and "x" gives name alone,
    // in the current folder.
    auto slash = path.rfind('/');
    std::string_view last = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (last.empty() || last == "." || last == "..") {
        if (path.empty())
            return name;
        return path.back() == '/' ? path + name : path + "/" + name;
    }
    return path.substr(0, path.size() - last.size()) + name;
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // Each write is capped at SSIZE_MAX, and short writes loop until every byte is out.
        ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), size_t(SSIZE_MAX)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(last_os_error_text());
        }
        bytes.remove_prefix(size_t(written));
    }
    return {};
}

}

std::string atomic_temp_name(unsigned long long counter)
{
    return ".tl-" + std::to_string(getpid()) + "-" + std::to_string(counter) + ".part";
}

unsigned long long next_atomic_counter()
{
    // A load, not fetch_add, so asking does not use up a name.
    return temp_counter.load();
}

std::expected<void, std::string> write_atomic(std::string const& target, std::string_view bytes)
{
    if (target.find('\0') != std::string::npos)
        return std::unexpected("file name contained an unexpected NUL byte");
    std::string const resolved = resolve_target(target);
    std::string const temp = sibling(resolved, atomic_temp_name(temp_counter.fetch_add(1)));

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    // fd is set to -1 after the explicit close, so this cleanup never closes it twice.
    auto fail = [&](std::string message) -> std::expected<void, std::string> {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(std::move(message));
    };

    if (auto written = write_all(fd, bytes); !written)
        return fail(written.error());

    // The permission bits stand in for the file attributes an existing
    // target carries; failing to copy them does not stop the write.
    struct stat existing;
    // A new target has no mode to copy, so the temporary keeps 0666 less the umask.
    if (::stat(resolved.c_str(), &existing) == 0)
        (void)::fchmod(fd, existing.st_mode & 07777);

    // Flushed before the rename, so a crash never leaves a renamed but empty file.
    if (::fsync(fd) != 0)
        return fail(last_os_error_text());
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(last_os_error_text());

    // A rename within one folder swaps the file in one step; on failure the temporary is removed
    // and the target is untouched.
    if (::rename(temp.c_str(), resolved.c_str()) != 0)
        return fail(last_os_error_text());
    return {};
}

}
