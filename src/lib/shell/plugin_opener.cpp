/*
 * Provides the "opener" plugin: opening URLs under the grant's scope rules, and revealing files in
 * the file manager. open_url_with_rules checks the URL against the "opener" deny and allow rules.
 * It then launches either a named program from PATH or the default handler for the URI.
 * reveal_item_in_dir checks that every path exists and converts each to a file URI. It then asks
 * the session bus's FileManager1 service to show them, and falls back to opening the first path's
 * folder when the bus or the call fails.
 */
#include <cerrno>
#include <sys/stat.h>

#include "base/os_error.h"
#include "shell/plugin_args.h"
#include "shell/plugins.h"

namespace tl::shell {

namespace {

// Deny rules are checked first and win over any allow rule; a URL no rule matches is refused, so
// an empty allow list refuses everything. Rules without a string `url` never match.
bool url_allowed(config::ScopeRules const& rules, std::string const& url)
{
    auto matches = [&](nlohmann::json const& rule) {
        auto pattern = rule.find("url");
        return pattern != rule.end() && pattern->is_string() && config::glob_match(pattern->get<std::string>(), url);
    };
    for (auto const& rule : rules.deny) {
        if (matches(rule))
            return false;
    }
    for (auto const& rule : rules.allow) {
        if (matches(rule))
            return true;
    }
    return false;
}

std::string take_message(GError* error)
{
    // Consumes the error: it is freed here, and a null error gives "unknown error".
    std::string message = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

void open_url(PluginCall call)
{
    auto url = required_string(call.args, "url", call.key);
    if (!url)
        return call.resolve(std::unexpected(url.error()));
    auto program = optional_string(call.args, "with", call.key);
    if (!program)
        return call.resolve(std::unexpected(program.error()));
    auto opened = open_url_with_rules(call.app, *url, *program);
    // Success answers null; failures carry the message from open_url_with_rules.
    call.resolve(opened ? CommandResult(CommandAnswer::null()) : std::unexpected(opened.error()));
}

std::expected<void, std::string> open_folder(std::string const& folder)
{
    // Conversion fails for a relative path, which is reported as "cannot open".
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (!uri)
        return std::unexpected("cannot open " + folder);
    GError* error = nullptr;
    gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (!launched)
        return std::unexpected(take_message(error));
    return {};
}

struct RevealRequest {
    Resolver resolve;
    std::string folder;
};

// Shows the file selected in the file manager; when no file manager offers
// that over D-Bus, opens its folder instead.
void reveal_item_in_dir(PluginCall call)
{
    std::vector<std::string> paths;
    // A `paths` array replaces `path`; if `paths` is absent or not an array, a single required
    // `path` is read instead, and an empty array is an error.
    if (auto list = call.args.find("paths"); list != call.args.end() && list->is_array()) {
        for (auto const& item : *list) {
            if (!item.is_string())
                return call.resolve(std::unexpected(plugin_arg_error("paths", call.key, "expected strings")));
            paths.push_back(item.get<std::string>());
        }
    } else {
        auto path = required_string(call.args, "path", call.key);
        if (!path)
            return call.resolve(std::unexpected(path.error()));
        paths.push_back(*path);
    }
    if (paths.empty())
        return call.resolve(std::unexpected(plugin_arg_error("paths", call.key, "no path given")));

    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (auto const& path : paths) {
        struct stat info;
        // Every path must exist; the first missing one fails the call with the system error text
        // before anything is opened.
        if (stat(path.c_str(), &info) != 0)
            return call.resolve(std::unexpected(os_error_text(errno)));
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        if (!uri)
            return call.resolve(std::unexpected("not an absolute path: " + path));
        g_variant_builder_add(&uris, "s", uri);
        g_free(uri);
    }
    // The fallback folder is the parent of the first path only.
    gchar* folder = g_path_get_dirname(paths.front().c_str());
    auto* request = new RevealRequest { call.resolve, folder };
    g_free(folder);

    GError* error = nullptr;
    // Without a session bus, the folder is opened directly and the request record is freed here,
    // since no reply callback will run.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_variant_builder_clear(&uris);
        g_error_free(error);
        auto opened = open_folder(request->folder);
        request->resolve(opened ? CommandResult(CommandAnswer::null()) : std::unexpected(opened.error()));
        delete request;
        return;
    }
    // The call times out after 5000 ms. Any error, including a timeout or no service owning that
    // name, falls back to opening the folder.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (reply) {
                g_variant_unref(reply);
                request->resolve(CommandAnswer::null());
                return;
            }
            g_error_free(error);
            auto opened = open_folder(request->folder);
            request->resolve(opened ? CommandResult(CommandAnswer::null()) : std::unexpected(opened.error()));
        },
        request);
    g_object_unref(bus);
}

}

std::expected<void, std::string> open_url_with_rules(
    Application& app, std::string const& url, std::optional<std::string> const& program)
{
    // Every open passes the "opener" scope check first, including the one given a program.
    if (!url_allowed(config::global_scope_of(app.context().grant, "opener"), url))
        return std::unexpected("Not allowed to open url " + url);
    GError* error = nullptr;
    if (program) {
        // A program name, looked up on PATH and started with the URL as its
        // one argument; never through a shell.
        gchar* found = g_find_program_in_path(program->c_str());
        if (!found)
            return std::unexpected("program not found: " + *program);
        // The URL is the program's one argument, passed as a separate argv entry.
        gchar* argv[] = { found, const_cast<gchar*>(url.c_str()), nullptr };
        gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
        g_free(found);
        if (!started)
            return std::unexpected(take_message(error));
        return {};
    }
    // Without a program, the desktop's default handler for the URI is launched.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error))
        return std::unexpected(take_message(error));
    return {};
}

Plugin opener_plugin()
{
    Plugin plugin { "opener", {} };
    plugin.operations.emplace("open_url", open_url);
    plugin.operations.emplace("reveal_item_in_dir", reveal_item_in_dir);
    return plugin;
}

}
