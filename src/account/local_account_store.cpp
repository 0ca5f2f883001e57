/*
 * Keeps local accounts in one JSON file with two objects. accounts maps each e-mail to its
 * password hash and creation time. sessions maps a hash of each token to its e-mail and creation
 * time. Every public call takes the mutex, reads the whole file again and, when something changed,
 * writes the whole file back through store. A failed step therefore returns before any write, and
 * the file stays as it was. E-mail keys are kept exactly as typed, so addresses that differ only
 * in case become separate accounts.
 */
#include "account/local_account_store.h"

#include "base/os_error.h"
#include "files/atomic_write.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::account {

namespace {

using nlohmann::json;

// A 32-byte BLAKE2b digest in lowercase hex gives a 64-character key. Only this key is kept on
// disk, never the token itself.
std::string token_key(std::string const& token)
{
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<unsigned char const*>(token.data()), token.size(),
        nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// 32 random bytes in URL-safe base64 without padding give a 43-character token. The buffer also
// holds the terminating null.
std::string new_token()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

// a@b passes, while @b, a@, a@b@c, a b@c and anything over 254 characters fail.
bool plausible_email(std::string const& email)
{
    auto at = email.find('@');
    return email.size() <= 254 && at != std::string::npos && at > 0 && at + 1 < email.size()
        && email.find('@', at + 1) == std::string::npos && email.find_first_of(" \t\r\n") == std::string::npos;
}

// A missing file reads as empty accounts and sessions, so the first sign-in starts a new file.
// O_NOFOLLOW makes a symlink at the path fail to open. A read interrupted by a signal is retried.
std::expected<json, std::string> load(std::string const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return json { { "accounts", json::object() }, { "sessions", json::object() } };
        return std::unexpected(last_os_error_text());
    }
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::string error = last_os_error_text();
            ::close(fd);
            return std::unexpected(error);
        }
        bytes.append(chunk, size_t(got));
    }
    ::close(fd);
    json data = json::parse(bytes, nullptr, false);
    // The is_object check comes first so that operator[] only ever runs on an object. A missing
    // member is added as null and then fails the check.
    if (!data.is_object() || !data["accounts"].is_object() || !data["sessions"].is_object())
        return std::unexpected(std::string("the local account file is damaged: ") + path);
    return data;
}

std::expected<void, std::string> store(std::string const& folder, std::string const& path, json const& data)
{
    std::error_code ignored;
    // Parent folders are created first and any error is ignored here. The mkdir below reports the
    // failure that matters, and chmod tightens a folder that already existed.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(last_os_error_text());
    (void)::chmod(folder.c_str(), 0700);
    // The target exists with 0600 first, so the replacement inherits it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    (void)::fchmod(fd, 0600);
    ::close(fd);
    return write_atomic(path, data.dump(2) + "\n");
}

}

// m_folder is declared before m_file, so it is already set when m_file is built from it.
LocalAccountStore::LocalAccountStore(std::string folder)
    : m_folder(std::move(folder))
    , m_file(m_folder + "/accounts.json")
{
}

std::expected<LocalAccountStore::SignIn, LocalAccountStore::Failure> LocalAccountStore::sign_in(
    std::string const& email, std::string const& password)
{
    // sodium_init returns 0 or 1 on success, so only a negative result is refused.
    if (sodium_init() < 0)
        return std::unexpected(Failure { Refusal::Storage, "libsodium could not start" });
    if (!plausible_email(email))
        return std::unexpected(Failure { Refusal::BadEmail, "Enter a valid email address." });
    std::lock_guard guard(m_lock);
    auto data = load(m_file);
    if (!data)
        return std::unexpected(Failure { Refusal::Storage, data.error() });
    json& accounts = (*data)["accounts"];
    bool created = false;
    // A stored hash that is not a string counts as a wrong password. The length minimum applies
    // only when a new account is created.
    if (accounts.contains(email)) {
        json const& hash = accounts[email]["hash"];
        if (!hash.is_string() || crypto_pwhash_str_verify(hash.get_ref<std::string const&>().c_str(), password.data(),
                                     password.size()) != 0)
            return std::unexpected(Failure { Refusal::WrongPassword, "Wrong email or password" });
    } else {
        if (password.size() < min_password_length)
            return std::unexpected(Failure { Refusal::WeakPassword,
                "A new local account needs a password of at least 8 characters." });
        // crypto_pwhash_str writes a null-terminated string with its parameters and salt into a
        // buffer of crypto_pwhash_STRBYTES.
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                crypto_pwhash_MEMLIMIT_INTERACTIVE)
            != 0)
            return std::unexpected(Failure { Refusal::Storage, "not enough memory to hash the password" });
        accounts[email] = { { "hash", hash }, { "created", std::time(nullptr) } };
        created = true;
    }
    std::string token = new_token();
    (*data)["sessions"][token_key(token)] = { { "email", email }, { "created", std::time(nullptr) } };
    // The new account and its session are written in one store. If the write fails, neither is
    // kept and the token is not returned.
    if (auto stored = store(m_folder, m_file, *data); !stored)
        return std::unexpected(Failure { Refusal::Storage, "could not store the local account: " + stored.error() });
    return SignIn { std::move(token), email, created };
}

std::optional<std::string> LocalAccountStore::session_email(std::string const& token)
{
    // An empty token is refused before any hashing or file access.
    if (token.empty() || sodium_init() < 0)
        return std::nullopt;
    std::lock_guard guard(m_lock);
    auto data = load(m_file);
    if (!data)
        return std::nullopt;
    auto found = (*data)["sessions"].find(token_key(token));
    if (found == (*data)["sessions"].end() || !(*found)["email"].is_string())
        return std::nullopt;
    return (*found)["email"].get<std::string>();
}

std::expected<void, std::string> LocalAccountStore::sign_out(std::string const& token)
{
    std::lock_guard guard(m_lock);
    auto data = load(m_file);
    if (!data)
        return std::unexpected(data.error());
    // An unknown token leaves the file untouched and still counts as success.
    if ((*data)["sessions"].erase(token_key(token)) == 0)
        return {};
    return store(m_folder, m_file, *data);
}

}
