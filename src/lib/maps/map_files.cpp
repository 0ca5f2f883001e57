/*
 * Reads and writes single cache files for the map caches: reads accept only regular files, and
 * writes create the folder first and then go through write_atomic.
 */
#include "maps/map_files.h"

#include "files/atomic_write.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

std::optional<std::string> read_cache_file(std::string const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    // The buffer starts at the reported size and grows by 4096 whenever it is full, so a file that
    // grew since fstat is still read whole. The final resize trims the buffer to what was read;
    // for example, an empty file ends at zero bytes after one 4096-byte growth.
    bytes.resize(size_t(info.st_size));
    size_t have = 0;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(bytes.size() + 4096);
        ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += size_t(got);
    }
    ::close(fd);
    bytes.resize(have);
    return bytes;
}

void store_cache_file(std::string const& folder, std::string const& path, std::string const& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return;
    (void)write_atomic(path, bytes);
}

}
