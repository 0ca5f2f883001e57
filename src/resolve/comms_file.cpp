/*
 * Reads one small text file of the bridge protocol with care. The file is opened non-blocking and
 * without taking a controlling terminal, must be a regular file within a size cap, is read to end
 * of file, and is accepted only as valid UTF-8.
 */
#include "resolve/comms_file.h"

#include "model/utf8.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

// A job of thousands of layers stays far below this.
constexpr size_t max_bytes = 4 << 20;

}

std::optional<std::string> read_comms_file(std::string const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > max_bytes) {
        ::close(fd);
        return std::nullopt;
    }
    // The spare byte lets a file of the size fstat gave reach end of file without a resize. A file
    // that grew since then doubles the buffer until the cap refuses it.
    std::string text(size_t(info.st_size) + 1, '\0');
    size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            if (text.size() > max_bytes) {
                ::close(fd);
                return std::nullopt;
            }
            text.resize(text.size() * 2);
        }
        ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        // An interrupted read is simply retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        used += size_t(got);
    }
    ::close(fd);
    text.resize(used);
    if (!is_valid_utf8(text))
        return std::nullopt;
    return text;
}

}
