/*
 * Owns a read-only file descriptor and moves it rather than copying it: open creates the object, a
 * move hands the descriptor over and leaves -1 behind, and the destructor closes whatever is still
 * held. Reads use pread at explicit offsets, so they never move the descriptor's file position.
 * Each failure comes back as the system's error text, not as an exception.
 */
#include "base/input_file.h"

#include "base/os_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

std::expected<InputFile, std::string> InputFile::open(std::filesystem::path const& path)
{
    // O_CLOEXEC keeps the descriptor from passing into programs started with exec.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    return InputFile(fd);
}

InputFile::InputFile(InputFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        // The held descriptor is closed before the other one is taken, so reassigning never leaves
        // it open.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::expected<uint64_t, std::string> InputFile::size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return std::unexpected(last_os_error_text());
    return static_cast<uint64_t>(st.st_size);
}

std::expected<size_t, std::string> InputFile::read_at(uint64_t offset, std::span<std::byte> buffer) const
{
    size_t done = 0;
    while (done < buffer.size()) {
        ssize_t n = ::pread(m_fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(last_os_error_text());
        }
        // At end of file the count read so far is returned, which may be short of buffer.size().
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::expected<std::string, std::string> InputFile::read_all() const
{
    std::string out;
    auto known = size();
    // A failed size only skips the reservation; the read loop still runs to end of file.
    if (known)
        out.reserve(*known);
    char chunk[1 << 16];
    uint64_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(m_fd, chunk, sizeof chunk, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(last_os_error_text());
        }
        if (n == 0)
            break;
        out.append(chunk, static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    return out;
}

}
