/*
 * Puts a signed update package in place of the per-user executable. verify_and_install checks the
 * signature text against the key and version, then opens the package once. It either hashes the
 * package in a streaming pass for prehashed signatures or reads it whole into memory and checks
 * those bytes. Only then does it copy into a temporary file in the install folder and move that
 * over the executable with one rename; Fd closes descriptors on every early return.
 */
#include "updater/install.h"

#include "base/os_error.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::updater {

namespace {

// Owns one descriptor and closes it when dropped; release hands it out so the destructor leaves it
// alone.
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
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

using Hash = std::array<unsigned char, 64>;

// Reads the whole file once, hashing it, optionally handing each chunk on.
template <typename Sink> std::expected<Hash, std::string> hash_file(int fd, Sink&& sink)
{
    // Rewinds so the same descriptor can be hashed twice, once to verify and once while copying.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return std::unexpected(last_os_error_text());
    crypto_generichash_state state;
    // Unkeyed BLAKE2b with a 64-byte result, matching Hash; the 1 MiB buffer bounds memory
    // whatever the package size.
    crypto_generichash_init(&state, nullptr, 0, 64);
    std::string chunk(1 << 20, '\0');
    for (;;) {
        ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(last_os_error_text());
        if (got == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<unsigned char const*>(chunk.data()), size_t(got));
        if (auto passed = sink(std::string_view(chunk.data(), size_t(got))); !passed)
            return std::unexpected(passed.error());
    }
    Hash hash;
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return std::unexpected(last_os_error_text());
        bytes.remove_prefix(size_t(put));
    }
    return {};
}

std::expected<std::string, std::string> read_all(int fd, size_t size)
{
    std::string bytes(size, '\0');
    size_t filled = 0;
    while (filled < size) {
        // pread at explicit offsets ignores the file position; running out of bytes before the
        // size fstat reported means the file shrank.
        ssize_t got = ::pread(fd, bytes.data() + filled, size - filled, off_t(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::unexpected(std::string("the update package changed while it was read"));
        filled += size_t(got);
    }
    return bytes;
}

}

std::string install_folder()
{
    if (char const* given = std::getenv("TESSALOOM_INSTALL_DIR"); given && *given)
        return given;
    std::string data;
    // XDG_DATA_HOME counts only when absolute; with it unset and HOME=/home/u the answer is
    // /home/u/.local/share/com.bramo.tessaloom/app.
    if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data = xdg;
    else if (char const* home = std::getenv("HOME"); home && *home)
        data = std::string(home) + "/.local/share";
    else
        data = "/tmp";
    return data + "/com.bramo.tessaloom/app";
}

std::expected<std::string, std::string> verify_and_install(PublicKey const& key, std::string_view signature_text,
    std::string_view version, std::string const& package_path, std::string const& folder)
{
    if (sodium_init() < 0)
        return std::unexpected(std::string("libsodium could not start"));
    auto signature = parse_signature(signature_text);
    if (!signature)
        return std::unexpected(signature.error());
    if (auto frame = check_signature_frame(key, *signature, version); !frame)
        return std::unexpected(frame.error());

    // O_NOFOLLOW refuses a symbolic link as the package, and fstat on this descriptor checks the
    // very file that is read afterwards.
    Fd package(::open(package_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (package.get() < 0)
        return std::unexpected("cannot read the update package: " + last_os_error_text());
    struct stat info;
    if (::fstat(package.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::unexpected(std::string("the update package is not a file"));
    if (info.st_size <= 0)
        return std::unexpected(std::string("the update package is empty"));
    if (uint64_t(info.st_size) > max_package_bytes)
        return std::unexpected(std::string("the update package is too large"));

    // Verified first: nothing reaches the install folder before this passes.
    std::string whole;
    Hash verified {};
    if (signature->prehashed) {
        auto hash = hash_file(package.get(), [](std::string_view) -> std::expected<void, std::string> { return {}; });
        if (!hash)
            return std::unexpected("cannot read the update package: " + hash.error());
        if (auto checked = check_prehashed(key, *signature, *hash); !checked)
            return std::unexpected(checked.error());
        verified = *hash;
    } else {
        // Whole-file signatures keep the bytes in memory, at most max_package_bytes, and those
        // same bytes are written, so nothing is reread.
        auto bytes = read_all(package.get(), size_t(info.st_size));
        if (!bytes)
            return std::unexpected(bytes.error());
        if (auto checked = check_whole(key, *signature, *bytes); !checked)
            return std::unexpected(checked.error());
        whole = std::move(*bytes);
    }

    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made)
        return std::unexpected("cannot create the install folder " + folder + ": " + made.message());
    std::string target = installed_executable(folder);
    // The pid in the name keeps concurrent installers apart; a leftover from a process with the
    // same pid is removed so O_EXCL creates a fresh file, mode 0700 until its contents are
    // complete.
    std::string temp = folder + "/.tessaloom.partial-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700));
    if (out.get() < 0)
        return std::unexpected("cannot write into the install folder: " + last_os_error_text());
    // Closes and removes the temporary file, so a failed install leaves only the old executable.
    auto discard = [&](std::string message) -> std::expected<std::string, std::string> {
        ::close(out.release());
        ::unlink(temp.c_str());
        return std::unexpected(std::move(message));
    };
    if (signature->prehashed) {
        auto copied = hash_file(package.get(), [&](std::string_view chunk) { return write_all(out.get(), chunk); });
        if (!copied)
            return discard("cannot install the update: " + copied.error());
        // The copy pass rehashes what it wrote; a mismatch means the package changed between the
        // two passes, and the copy is dropped.
        if (*copied != verified)
            return discard("the update package changed after it was verified");
    } else if (auto written = write_all(out.get(), whole); !written) {
        return discard("cannot install the update: " + written.error());
    }
    // Made executable and flushed before the rename, so the target name never points at a partial
    // or non-executable file.
    if (::fchmod(out.get(), 0755) != 0 || ::fsync(out.get()) != 0)
        return discard("cannot install the update: " + last_os_error_text());
    if (::close(out.release()) != 0) {
        ::unlink(temp.c_str());
        return std::unexpected("cannot install the update: " + last_os_error_text());
    }
    // A rename within one folder replaces the target in a single step; on failure the old
    // executable stays and the copy is removed.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        std::string error = last_os_error_text();
        ::unlink(temp.c_str());
        return std::unexpected("cannot install the update: " + error);
    }
    // Flushing the folder makes the rename durable; a failure is ignored because the new
    // executable is already in place.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
    return target;
}

}
