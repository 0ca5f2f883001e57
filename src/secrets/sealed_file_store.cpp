/*
 * Keeps secrets in an encrypted file when no keyring is available. A random libsodium secretbox
 * key sits in one file; the other file holds a nonce followed by the sealed JSON object of
 * name-to-value pairs. Every get, set and remove runs under the store's mutex and reopens the box
 * from disk, so each call sees the files as they are now. Only set creates a key; get and remove
 * never do. seal rewrites the whole box under a fresh nonce, either creating it owner-only or
 * replacing the existing file atomically.
 */
#include "secret_store.h"

#include "base/os_error.h"
#include "files/atomic_write.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::secrets {

namespace {

std::expected<std::string, std::string> read_all(std::string const& path)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // The error text is taken before close, which could change errno.
            std::string error = last_os_error_text();
            ::close(fd);
            return std::unexpected(error);
        }
        if (got == 0)
            break;
        bytes.append(chunk, size_t(got));
    }
    ::close(fd);
    return bytes;
}

std::expected<void, std::string> make_private_folder(std::string const& file)
{
    std::error_code error;
    auto folder = std::filesystem::path(file).parent_path();
    // Folders that already exist are not an error; new ones get the process's default mode.
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(error.message());
    return {};
}

// Created 0600 before anything is written, so no byte is ever readable by others.
std::expected<void, std::string> create_private_file(std::string const& path, std::string_view bytes)
{
    // O_EXCL fails when the file already exists, so an existing key or box is never overwritten
    // here.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    // One write call must take all the bytes, so a short write counts as failure; fsync makes the
    // bytes durable before success is reported.
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    std::string error = ok ? std::string() : last_os_error_text();
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return std::unexpected(error);
    }
    return {};
}

class SealedFileStore final : public SecretStore {
public:
    SealedFileStore(std::string key_path, std::string box_path)
        : m_key_path(std::move(key_path))
        , m_box_path(std::move(box_path))
    {
    }

    std::expected<std::optional<std::string>, std::string> get(std::string_view name) override
    {
        std::lock_guard lock(m_mutex);
        // false keeps a read from creating a key file; with no key, the box opens as empty.
        auto values = open_box(false);
        if (!values)
            return std::unexpected(values.error());
        auto found = values->find(std::string(name));
        // A name whose stored value is not a string is answered as absent.
        if (found == values->end() || !found->is_string())
            return std::optional<std::string>();
        return std::optional<std::string>(found->get<std::string>());
    }

    std::expected<void, std::string> set(std::string_view name, std::string_view value) override
    {
        std::lock_guard lock(m_mutex);
        // true lets the first set create the key, which then seals the values.
        auto values = open_box(true);
        if (!values)
            return std::unexpected(values.error());
        (*values)[std::string(name)] = std::string(value);
        return seal(*values);
    }

    std::expected<void, std::string> remove(std::string_view name) override
    {
        std::lock_guard lock(m_mutex);
        auto values = open_box(false);
        if (!values)
            return std::unexpected(values.error());
        // Removing an unknown name writes nothing.
        if (!values->contains(std::string(name)))
            return {};
        values->erase(std::string(name));
        return seal(*values);
    }

    char const* kind() const override { return "sealed file"; }

private:
    std::expected<std::string, std::string> key(bool create)
    {
        auto bytes = read_all(m_key_path);
        if (bytes) {
            // Any length other than crypto_secretbox_KEYBYTES is refused, so a truncated or
            // foreign file is never used as a key.
            if (bytes->size() != crypto_secretbox_KEYBYTES)
                return std::unexpected(std::string("the secret key file is damaged"));
            return bytes;
        }
        // Any read failure, not only a missing file, counts as no key. Without create, the empty
        // string stands for that case, and open_box then answers an empty set.
        if (!create)
            return std::string();
        // Because the key file is created with O_EXCL, a key written by another process after the
        // failed read makes this creation fail instead of being replaced.
        std::string fresh(crypto_secretbox_KEYBYTES, '\0');
        randombytes_buf(fresh.data(), fresh.size());
        if (auto made = make_private_folder(m_key_path); !made)
            return std::unexpected(made.error());
        if (auto written = create_private_file(m_key_path, fresh); !written)
            return std::unexpected(written.error());
        return fresh;
    }

    // The stored values; an empty set when there is no box yet, or none
    // this key can open (a lost key leaves nothing to recover).
    std::expected<nlohmann::json, std::string> open_box(bool create_key)
    {
        auto secret_key = key(create_key);
        if (!secret_key)
            return std::unexpected(secret_key.error());
        // m_key is cached here for seal, which set and remove call right after open_box.
        m_key = *secret_key;
        nlohmann::json empty = nlohmann::json::object();
        auto box = read_all(m_box_path);
        // A box shorter than a nonce plus a MAC cannot hold sealed content; such a box, a missing
        // box or a missing key all read as the empty set.
        if (!box || m_key.empty() || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
            return empty;
        auto const* nonce = reinterpret_cast<unsigned char const*>(box->data());
        auto const* sealed = nonce + crypto_secretbox_NONCEBYTES;
        size_t sealed_size = box->size() - crypto_secretbox_NONCEBYTES;
        // The box is nonce, then MAC and ciphertext, so the plain text is the sealed size less the
        // MAC.
        std::string plain(sealed_size - crypto_secretbox_MACBYTES, '\0');
        // A box that will not open, because of another key or altered bytes, reads as empty; the
        // next set then overwrites it with values sealed by the current key.
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed, sealed_size, nonce,
                reinterpret_cast<unsigned char const*>(m_key.data()))
            != 0)
            return empty;
        // Parsing without exceptions turns bad JSON into a discarded value, which the is_object
        // check below rejects; the plain copy is wiped first.
        auto values = nlohmann::json::parse(plain, nullptr, false);
        sodium_memzero(plain.data(), plain.size());
        return values.is_object() ? values : empty;
    }

    std::expected<void, std::string> seal(nlohmann::json const& values)
    {
        std::string plain = values.dump();
        // The layout mirrors open_box: nonce first, then MAC and ciphertext, nonce + MAC + plain
        // size bytes in all.
        std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(box.data());
        // Each seal draws a fresh random nonce, so one key never seals two boxes under the same
        // nonce.
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<unsigned char const*>(plain.data()),
            plain.size(), nonce, reinterpret_cast<unsigned char const*>(m_key.data()));
        sodium_memzero(plain.data(), plain.size());
        if (auto made = make_private_folder(m_box_path); !made)
            return std::unexpected(made.error());
        // The atomic writer keeps the permission bits of the file it replaces.
        if (::access(m_box_path.c_str(), F_OK) != 0) {
            // A box that does not exist yet is created 0600 through create_private_file instead of
            // the atomic writer.
            if (auto created = create_private_file(m_box_path, box); !created)
                return std::unexpected(created.error());
            return {};
        }
        ::chmod(m_box_path.c_str(), 0600);
        // An existing box has been set to 0600 just before, so the replacement written here keeps
        // owner-only bits.
        return write_atomic(m_box_path, box);
    }

    std::mutex m_mutex;
    std::string m_key_path;
    std::string m_box_path;
    // Refilled by open_box on every call; empty when no key file exists.
    std::string m_key;
};

}

std::unique_ptr<SecretStore> sealed_file_store(std::string key_path, std::string box_path)
{
    // A negative result means libsodium could not start; no store is made, and the caller reports
    // that the secret store cannot start.
    if (sodium_init() < 0)
        return nullptr;
    return std::make_unique<SealedFileStore>(std::move(key_path), std::move(box_path));
}

}
