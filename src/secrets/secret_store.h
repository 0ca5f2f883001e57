#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tl::secrets {

// The user's secrets: the account session token and the CARTO key. Nothing
// else is kept, and no value is ever written anywhere in the clear.
inline constexpr std::string_view session_secret = "overlay.session";
inline constexpr std::string_view carto_key_secret = "overlay.cartoKey";

bool is_known_secret(std::string_view name);

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored value, nothing when there is none; an error only when the
    // store itself fails.
    virtual std::expected<std::optional<std::string>, std::string> get(std::string_view name) = 0;
    virtual std::expected<void, std::string> set(std::string_view name, std::string_view value) = 0;
    virtual std::expected<void, std::string> remove(std::string_view name) = 0;
    // "keyring" or "sealed file", for diagnostics and tests.
    virtual char const* kind() const = 0;
};

// The Secret Service through libsecret, items named by the bundle id schema.
std::unique_ptr<SecretStore> keyring_store();

// A libsodium secretbox file sealed with a per-user key kept in another
// file; both 0600. `key_path` and `box_path` are whole file names.
std::unique_ptr<SecretStore> sealed_file_store(std::string key_path, std::string box_path);

// Whether a Secret Service can be reached on the session bus without starting
// a bus: the bus address must already be known, and the service running or
// activatable there.
bool secret_service_reachable();

// The process's store: the keyring when reachable, else the sealed file under
// the application's config and data folders. Chosen on the first call.
std::expected<SecretStore*, std::string> secret_store();

}
