#pragma once

#include <expected>
#include <mutex>
#include <optional>
#include <string>

namespace tl::account {

// The accounts of the built-in account service that stands in when no online
// service is configured: e-mail addresses with their password hashes and the
// sessions issued to them, in one file (0600, folder 0700) under `folder`.
// Only hashes are kept: libsodium's crypto_pwhash for passwords, a keyed-free
// BLAKE2b of each session token.
class LocalAccountStore {
public:
    explicit LocalAccountStore(std::string folder);

    struct SignIn {
        std::string token;
        std::string email;
        bool created = false;
    };
    enum class Refusal { WrongPassword, BadEmail, WeakPassword, Storage };
    struct Failure {
        Refusal kind;
        std::string message;
    };

    // The first sign-in with an address creates its account.
    std::expected<SignIn, Failure> sign_in(std::string const& email, std::string const& password);

    // The e-mail the token was issued to, or nothing when it is unknown.
    std::optional<std::string> session_email(std::string const& token);

    // Forgets the session; an unknown token is no error.
    std::expected<void, std::string> sign_out(std::string const& token);

    std::string const& file_path() const { return m_file; }

private:
    std::string m_folder;
    std::string m_file;
    std::mutex m_lock;
};

// At least 8 characters and a password hash's own limits.
inline constexpr size_t min_password_length = 8;

}
