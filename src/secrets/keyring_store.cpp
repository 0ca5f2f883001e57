/*
 * Stores secrets in the desktop keyring through libsecret's synchronous password calls. Each item
 * is keyed by one "name" attribute under a schema named by the bundle identifier.
 * secret_service_reachable decides beforehand whether the keyring can be used: it finds the
 * session bus address without letting GLib launch a bus, connects, and asks whether the secrets
 * service is running or can be started. keyring_store then returns the store, which holds no state
 * of its own.
 */
#include "secret_store.h"

#include "app_identity.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace tl::secrets {

namespace {

SecretSchema const* schema()
{
    // Built once on first use and kept for the life of the process; every call uses this same
    // schema, so stored items are found again.
    static SecretSchema const* instance = secret_schema_new(
        config::bundle_identifier, SECRET_SCHEMA_NONE, "name", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return instance;
}

std::string take_error(GError* error)
{
    // Takes ownership of error and frees it, so callers must not use it afterwards; a null error
    // or message gives the generic text.
    std::string text = error && error->message ? error->message : "the keyring failed";
    g_clear_error(&error);
    return text;
}

class KeyringStore final : public SecretStore {
public:
    std::expected<std::optional<std::string>, std::string> get(std::string_view name) override
    {
        std::string key(name);
        GError* error = nullptr;
        // There are three outcomes: an error; no item, where the null value becomes an empty
        // optional; or the password, which is copied out before libsecret's buffer is freed.
        gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "name", key.c_str(), nullptr);
        if (error)
            return std::unexpected(take_error(error));
        if (!value)
            return std::optional<std::string>();
        std::string text(value);
        secret_password_free(value);
        return std::optional<std::string>(std::move(text));
    }

    std::expected<void, std::string> set(std::string_view name, std::string_view value) override
    {
        std::string key(name), text(value);
        // The label is what the keyring shows to the user; lookups go only by the name attribute.
        std::string label = std::string(config::product_name) + " " + key;
        GError* error = nullptr;
        // Storing under a name that already has an item updates that item instead of adding a
        // second one.
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr, &error,
            "name", key.c_str(), nullptr);
        if (error)
            return std::unexpected(take_error(error));
        return {};
    }

    std::expected<void, std::string> remove(std::string_view name) override
    {
        std::string key(name);
        GError* error = nullptr;
        // Clearing a name that has no item is not an error; only a reported GError fails.
        secret_password_clear_sync(schema(), nullptr, &error, "name", key.c_str(), nullptr);
        if (error)
            return std::unexpected(take_error(error));
        return {};
    }

    char const* kind() const override { return "keyring"; }
};

// GLib falls back to starting a bus with dbus-launch when no address is
// known; that must never happen here, so the address is checked first.
std::string session_bus_address()
{
    // An explicit address wins. Otherwise the per-user socket $XDG_RUNTIME_DIR/bus is used, and
    // only when it exists and is a socket.
    if (char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string socket = std::string(runtime) + "/bus";
        struct stat info;
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return "unix:path=" + socket;
    }
    // An empty string means no bus, so secret_service_reachable answers false without connecting.
    return {};
}

bool bus_answers_for_secrets(GDBusConnection* bus)
{
    auto ask = [&](char const* method, GVariant* arguments) -> GVariant* {
        // Each call waits at most 2000 ms; a failed call returns null and counts as no answer.
        return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    };
    bool found = false;
    // A running owner of org.freedesktop.secrets is enough. Otherwise the service may still be
    // started on demand, so the activatable names are checked next.
    if (GVariant* owned = ask("NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"))) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        found = has;
    }
    if (!found) {
        if (GVariant* names = ask("ListActivatableNames", nullptr)) {
            GVariantIter* iter = nullptr;
            // With "&s" the names are borrowed from the variant, so they are used only before
            // names is released.
            g_variant_get(names, "(as)", &iter);
            gchar const* name = nullptr;
            while (g_variant_iter_next(iter, "&s", &name)) {
                if (std::string_view(name) == "org.freedesktop.secrets")
                    found = true;
            }
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    return found;
}

}

std::unique_ptr<SecretStore> keyring_store()
{
    return std::make_unique<KeyringStore>();
}

bool secret_service_reachable()
{
    std::string address = session_bus_address();
    if (address.empty())
        return false;
    GError* error = nullptr;
    // A private connection is opened to the chosen address, so it can be closed right after the
    // two questions.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    bool found = bus_answers_for_secrets(bus);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return found;
}

}
