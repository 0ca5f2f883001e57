/*
 * Builds the built-in plugin modules that Application adds after the builder's plugins: app
 * metadata, standard directories, window close, destroy and title, and web view zoom, plus the
 * secrets module. Each operation gets a PluginCall and answers once through its resolver, either
 * with a value or with an error text.
 */
#include "app_identity.h"
#include "shell/app_paths.h"
#include "shell/plugin_args.h"
#include "shell/plugins.h"

namespace tl::shell {

namespace {

CommandAnswer text(std::string const& value)
{
    // Answers with the string as a JSON string.
    return CommandAnswer::json(nlohmann::json(value));
}

Plugin app_module()
{
    Plugin module { "app", {} };
    module.operations.emplace(
        "version", [](PluginCall call) { call.resolve(text(call.app.context().config.version)); });
    module.operations.emplace(
        "name", [](PluginCall call) { call.resolve(text(call.app.context().config.product_name)); });
    module.operations.emplace(
        "identifier", [](PluginCall call) { call.resolve(text(call.app.context().config.identifier)); });
    return module;
}

// resolve_directory {directory: "home" | "document" | "appData" | "appCache"}.
Plugin path_module()
{
    Plugin module { "path", {} };
    module.operations.emplace("resolve_directory", [](PluginCall call) {
        auto directory = required_string(call.args, "directory", call.key);
        // A failure from required_string is passed on as the answer's error.
        if (!directory)
            return call.resolve(std::unexpected(directory.error()));
        std::string path;
        if (*directory == "home")
            path = home_dir();
        else if (*directory == "document")
            path = documents_dir();
        else if (*directory == "appData")
            path = app_data_dir();
        else if (*directory == "appCache")
            path = app_cache_dir();
        // An unrecognized name leaves the path empty and gets "unknown path", as does a directory
        // helper that returns an empty string.
        if (path.empty())
            return call.resolve(std::unexpected(std::string("unknown path")));
        call.resolve(text(path));
    });
    return module;
}

Plugin window_module()
{
    Plugin module { "window", {} };
    // close asks the page like the window's close button; destroy ends the
    // window without asking (the page's answer to a close request).
    module.operations.emplace("close", [](PluginCall call) {
        // The answer is sent before acting, because closing may end the page that would receive
        // it.
        call.resolve(CommandAnswer::null());
        call.app.request_close();
    });
    module.operations.emplace("destroy", [](PluginCall call) {
        call.resolve(CommandAnswer::null());
        call.app.destroy_window();
    });
    module.operations.emplace("title", [](PluginCall call) {
        GtkWindow* window = call.app.window();
        char const* title = window ? gtk_window_get_title(window) : nullptr;
        // No window, or a window without a title, answers an empty string.
        call.resolve(text(title ? title : ""));
    });
    return module;
}

Plugin webview_module()
{
    Plugin module { "webview", {} };
    module.operations.emplace("set_webview_zoom", [](PluginCall call) {
        auto value = call.args.find("value");
        // Missing values, non-numbers, zero, negatives and NaN fail here; infinity passes, but
        // set_zoom ignores it.
        if (value == call.args.end() || !value->is_number() || !(value->get<double>() > 0))
            return call.resolve(
                std::unexpected(plugin_arg_error("value", call.key, "expected a positive number")));
        call.app.set_zoom(value->get<double>());
        call.resolve(CommandAnswer::null());
    });
    return module;
}

}

// Modules are returned in this order, and the constructor appends them after the builder's
// plugins.
std::vector<Plugin> core_modules()
{
    std::vector<Plugin> modules;
    modules.push_back(app_module());
    modules.push_back(path_module());
    modules.push_back(window_module());
    modules.push_back(webview_module());
    modules.push_back(secrets_module());
    return modules;
}

}
