/*
 * Provides the "secrets" plugin with get, set and remove. Each operation reads a `name` and
 * refuses any the secrets module does not recognise. It then runs on the blocking pool, opening
 * the secret store there. Store failures become command errors; a successful set or remove answers
 * null, and get answers the value or null.
 */
#include "runtime/runtime.h"
#include "secrets/secret_store.h"
#include "shell/plugin_args.h"
#include "shell/plugins.h"

namespace tl::shell {

namespace {

using Operation = std::function<CommandResult(secrets::SecretStore&, std::string const& name, nlohmann::json const& args)>;

// Reads the name, refuses any but the two secrets, and runs the store's call
// on the blocking pool: a keyring may take its time to answer.
PluginOperation secret_operation(Operation operation)
{
    return [operation = std::move(operation)](PluginCall call) {
        auto name = required_string(call.args, "name", call.key);
        if (!name)
            return call.resolve(std::unexpected(name.error()));
        if (!secrets::is_known_secret(*name))
            return call.resolve(std::unexpected("unknown secret: " + *name));
        // Name, arguments and resolver are moved or copied into the task, since it may run after
        // this call returns.
        spawn_blocking([operation, name = std::move(*name), args = std::move(call.args), resolve = call.resolve] {
            // The store is obtained inside each task, so a failure to open it fails only that
            // call.
            auto store = secrets::secret_store();
            if (!store)
                return resolve(std::unexpected(store.error()));
            resolve(operation(**store, name, args));
        });
    };
}

// Turns a store call without a value into the bridge's shape: null on success, the store's message
// on failure.
CommandResult done(std::expected<void, std::string> result)
{
    if (!result)
        return std::unexpected(std::move(result).error());
    return CommandAnswer::null();
}

}

// get {name} → the value or null; set {name, value}; remove {name}.
Plugin secrets_module()
{
    Plugin module { "secrets", {} };
    module.operations.emplace("get", secret_operation([](secrets::SecretStore& store, std::string const& name, nlohmann::json const&) -> CommandResult {
        auto value = store.get(name);
        if (!value)
            return std::unexpected(std::move(value).error());
        // An absent secret answers JSON null rather than an error.
        return CommandAnswer::json(*value ? nlohmann::json(**value) : nlohmann::json());
    }));
    module.operations.emplace("set", [](PluginCall call) {
        // The value is checked here, before the blocking task runs, so the later args.at("value")
        // always finds a string.
        auto value = required_string(call.args, "value", call.key);
        if (!value)
            return call.resolve(std::unexpected(value.error()));
        secret_operation([](secrets::SecretStore& store, std::string const& name, nlohmann::json const& args) {
            return done(store.set(name, args.at("value").get<std::string>()));
        })(std::move(call));
    });
    module.operations.emplace("remove", secret_operation([](secrets::SecretStore& store, std::string const& name, nlohmann::json const&) {
        return done(store.remove(name));
    }));
    return module;
}

}
