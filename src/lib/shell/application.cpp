/*
 * Builds the single GTK window that hosts a WebKit view on the app's own scheme, and routes page
 * commands to plugins or to the app's command handler. A Builder collects plugins, state, hooks
 * and the handler. build() opens the display, constructs the Application, creates the web context,
 * view and window, then runs the setup hook. dispatch() checks "plugin:" keys against the grant
 * and sends them to call_plugin; every other name goes to the handler, and each answer goes back
 * through a Resolver. emit() hands script to the main loop so any thread can reach the page, and
 * run() blocks in gtk_main, then exits or re-executes the process.
 */
#include "shell/application.h"

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "app_identity.h"
#include "net/service_hosts.h"
#include "shell/app_paths.h"
#include "shell/app_scheme.h"
#include "shell/plugins.h"
#include "shell/window_signals.h"

namespace tl::shell {

// Plugins keep insertion order, and call_plugin stops at the first one whose name matches, so an
// earlier plugin hides any later one of the same name.
Builder& Builder::plugin(Plugin plugin)
{
    m_plugins.push_back(std::move(plugin));
    return *this;
}

// Only the pointer is kept: the state must outlive the Application, whose constructor also
// installs its events callback into it.
Builder& Builder::manage(AppState& state)
{
    m_state = &state;
    return *this;
}

Builder& Builder::setup(SetupHook hook)
{
    m_setup = std::move(hook);
    return *this;
}

Builder& Builder::on_page_load(PageLoadHook hook)
{
    m_page_load = std::move(hook);
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler)
{
    m_invoke = std::move(handler);
    return *this;
}

std::expected<std::unique_ptr<Application>, std::string> Builder::build(
    config::AppContext context, ShellOptions options, int argc, char** argv)
{
    // State and command handler are required; plugins, setup and page-load hooks may be left out.
    if (!m_state || !m_invoke)
        return std::unexpected(std::string("the application has no state or no command handler"));
    // A restart starts the program again with the arguments it was given.
    std::vector<std::string> arguments(argv, argv + argc);
    // The copy above must come first, because gtk_init_check removes the GTK options it recognizes
    // from argc/argv, and a restart repeats the arguments as originally given.
    if (!gtk_init_check(&argc, &argv))
        return std::unexpected(std::string("cannot open the display (is DISPLAY set?)"));
    // The setup hook is taken out before *this is moved into the Application: the constructor does
    // not take it, and it must run only after the window exists.
    SetupHook setup = std::move(m_setup);
    std::unique_ptr<Application> app(new Application(std::move(context), options, std::move(*this)));
    app->m_argv = std::move(arguments);
    std::error_code unknown;
    // Resolving the link now records the file that is running at start; if it cannot be read, the
    // link itself is kept and is only resolved when execv runs.
    app->m_restart_executable = std::filesystem::read_symlink("/proc/self/exe", unknown).string();
    if (unknown)
        app->m_restart_executable = "/proc/self/exe";
    std::string error;
    if (!app->create_window(error))
        return std::unexpected(std::move(error));
    // A false setup result fails the build, and the returned error drops the unique_ptr,
    // destroying the half-started Application.
    if (setup && !setup(*app))
        return std::unexpected(std::string("the application's setup failed"));
    return app;
}

Application::Application(config::AppContext context, ShellOptions options, Builder&& builder)
    : m_context(std::move(context))
    , m_options(options)
    , m_plugins(std::move(builder.m_plugins))
    , m_state(builder.m_state)
    , m_page_load(std::move(builder.m_page_load))
    , m_invoke(std::move(builder.m_invoke))
{
    // Core modules are appended after the builder's plugins, so a builder plugin with the same
    // name as a core module takes its place entirely.
    for (auto& module : core_modules())
        m_plugins.push_back(std::move(module));
    // The application outlives every command and listener thread: the
    // process ends in run() without destroying it.
    m_state->events = [this](std::string_view event, nlohmann::json const& payload) { return emit(event, payload); };
}

Application::~Application()
{
    // Only the web context is released here; the window and view belong to GTK's widget tree.
    if (m_web_context)
        g_object_unref(m_web_context);
}

bool Application::create_window(std::string& error)
{
    if (m_context.config.windows.empty()) {
        error = "the application context has no window";
        return false;
    }
    // Only the first window config is used; build fails above when the list is empty.
    config::WindowConfig const& settings = m_context.config.windows.front();

    std::string data_dir = app_data_dir() + "/webview";
    std::string cache_dir = app_cache_dir() + "/webview";
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The context keeps its own reference to the data manager, so the local one is dropped at
    // once.
    g_object_unref(data_manager);
    webkit_web_context_set_cache_model(m_web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The scheme is registered before any view exists, so the start URI loaded below can be
    // served.
    register_app_scheme(m_web_context, *this);
    if (m_options.automation)
        connect_automation(*this, m_web_context);

    WebKitSettings* web_settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(web_settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(web_settings, FALSE);
    // Features switched off on this stack:
    // - WebCodecsVideo: the H.264 probe kills the web process; with the
    //   feature off the page finds no encoder and takes its other path.
    // - CanvasUsesAcceleratedDrawing: without a GPU the accelerated 2D canvas
    //   is drawn through software GL, several times slower than the CPU canvas
    //   for gauge drawing and read-back (bench/render/canvas-kinds.mjs).
    // CanvasFilters stays at its default, off: with it on, only canvases
    // attached and shown apply filters, so export and thumbnails would lose
    // blur and shadow that the editor shows. The renderer checks each canvas.
    constexpr std::string_view switched_off[] = { "WebCodecsVideo", "CanvasUsesAcceleratedDrawing" };
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        std::string_view id = webkit_feature_get_identifier(feature);
        // Only features whose identifier is listed are switched off; a listed name the library
        // does not have simply matches nothing.
        if (std::ranges::find(switched_off, id) != std::end(switched_off))
            webkit_settings_set_feature_enabled(web_settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Without the media server the page still runs; videos then do not play.
    if (auto media = media::MediaServer::start(app_origin))
        m_media = std::move(*media);
    else
        std::fprintf(stderr, "tessaloom: no media server: %s\n", media.error().c_str());
    // The page reaches the same service hosts as the native side.
    std::string bootstrap = std::string("window.__TESSALOOM_NATIVE__ = Object.freeze({ origin: '") + app_origin
        + "', media: '" + (m_media ? m_media->base_url() : std::string()) + "', services: Object.freeze("
        + service_hosts_json(service_hosts()).dump() + ") });";
    // The bootstrap is injected only into top frames under the app origin, at document start, so
    // it exists before page scripts run and pages from elsewhere never get it; media is an empty
    // string when no server started.
    char const* allow_list[] = { "tessaloom://app/*", nullptr };
    WebKitUserScript* script = webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context, "settings",
        web_settings, "user-content-manager", content, "is-controlled-by-automation",
        m_options.automation ? TRUE : FALSE, nullptr));
    // The view holds its own references to the settings and content manager, so the local ones are
    // released.
    g_object_unref(web_settings);
    g_object_unref(content);

    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, settings.title.c_str());
    gtk_window_set_default_size(m_window, settings.width, settings.height);
    GdkGeometry geometry {};
    geometry.min_width = settings.min_width;
    geometry.min_height = settings.min_height;
    // Only the minimum size is applied, since GDK_HINT_MIN_SIZE makes GDK ignore the other
    // geometry fields.
    gtk_window_set_geometry_hints(m_window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(m_window, settings.resizable);
    gtk_window_set_decorated(m_window, settings.decorations);
    gtk_window_set_icon_name(m_window, config::bundle_identifier);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));

    // Signals are connected before the first load, so the start page's load events reach
    // page_load.
    connect_window_signals(*this, settings);

    // A url of index.html loads app_origin followed by /index.html.
    std::string start = std::string(app_origin) + "/" + settings.url;
    webkit_web_view_load_uri(m_view, start.c_str());
    // A hidden window still loads its page and takes focus.
    if (settings.visible)
        gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    return true;
}

void Application::page_load(PageLoadPhase phase)
{
    if (m_page_load)
        m_page_load(*this, phase);
}

config::CallOrigin Application::page_origin() const
{
    char const* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
    std::string prefix = std::string(app_origin) + "/";
    // Local only when the current URI lies under app_origin plus "/"; no view, no URI yet, or any
    // other page counts as Remote for the access check.
    return uri && std::string_view(uri).starts_with(prefix) ? config::CallOrigin::Local : config::CallOrigin::Remote;
}

void Application::dispatch(std::string name,
    std::expected<std::variant<nlohmann::json, RawBodyRequest>, std::string> payload, Resolver resolve,
    std::vector<std::pair<std::string, std::string>> json_headers)
{
    if (name.starts_with("plugin:")) {
        // The grant is checked for window and view "main"; an empty result is a refusal. Access is
        // checked before the payload, so a refused caller never learns of a malformed payload.
        if (config::check_command_access(m_context.grant, name, "main", "main", page_origin()).empty()) {
            resolve(std::unexpected(config::acl_refusal_text(name)));
            return;
        }
        if (!payload) {
            resolve(std::unexpected(std::move(payload.error())));
            return;
        }
        auto* arguments = std::get_if<nlohmann::json>(&*payload);
        // Plugin arguments must be a JSON object; a raw body or any other JSON value is refused.
        if (!arguments || !arguments->is_object()) {
            resolve(std::unexpected("invalid args for command " + name + ": expected a JSON object"));
            return;
        }
        call_plugin(std::move(name), std::move(*arguments), std::move(resolve));
        return;
    }
    if (!payload) {
        resolve(std::unexpected(std::move(payload.error())));
        return;
    }
    // The dispatcher takes its own resolver; keep ours to answer "not found".
    Resolver keep = resolve;
    // The request carries the moved resolver; the copy answers only when the handler throws or
    // returns false for an unknown name.
    CommandRequest request { name, std::move(*payload), std::move(resolve), std::move(json_headers) };
    bool handled = false;
    try {
        handled = m_invoke(*m_state, std::move(request));
    } catch (std::exception const& error) {
        keep(std::unexpected(std::string(error.what())));
        return;
    } catch (...) {
        keep(std::unexpected(std::string("command failed")));
        return;
    }
    if (!handled)
        keep(std::unexpected("Command " + name + " not found"));
}

void Application::call_plugin(std::string key, nlohmann::json args, Resolver resolve)
{
    // Skips the seven characters of "plugin:". For "plugin:window|close" the module is window and
    // the command close; with no "|" the command is empty and matches no operation.
    std::string_view rest = std::string_view(key).substr(7);
    size_t bar = rest.find('|');
    std::string_view module = rest.substr(0, bar);
    std::string_view command = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    for (auto& plugin : m_plugins) {
        if (plugin.name != module)
            continue;
        // The transparent std::less<> comparator lets the map be searched with the string_view
        // directly.
        auto operation = plugin.operations.find(command);
        if (operation == plugin.operations.end())
            break;
        try {
            // The resolver is copied into the call, so the handlers below can still answer when
            // the operation throws.
            operation->second(PluginCall { *this, key, std::move(args), resolve });
        } catch (std::exception const& error) {
            resolve(std::unexpected(std::string(error.what())));
        } catch (...) {
            resolve(std::unexpected(std::string("command failed")));
        }
        return;
    }
    resolve(std::unexpected("Command " + key + " not found"));
}

namespace {

// Carries the script and its target to the main loop; it is heap-allocated and freed by the
// destroy notifier once the callback has run.
struct PageScript {
    Application* app;
    std::string source;
};

}

std::expected<void, std::string> Application::emit(std::string_view event, nlohmann::json const& payload)
{
    // Rejected names never reach the page, and the script is not built for them.
    if (!valid_event_name(event))
        return std::unexpected("illegal event name: " + std::string(event));
    // The name becomes a JSON string literal and invalid UTF-8 in the payload is replaced instead
    // of throwing, giving e.g. window.__tlEmit && window.__tlEmit("saved", {"id":1}); it does
    // nothing when the page has not defined __tlEmit.
    std::string source = "window.__tlEmit && window.__tlEmit(" + nlohmann::json(std::string(event)).dump() + ", "
        + payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
    // On the thread that owns the default context this runs at once; from other threads it is
    // queued for the main loop. Success therefore means handed over, not delivered.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* script = static_cast<PageScript*>(data);
            // The view is looked up when the callback runs, so an event arriving after the window
            // is gone is dropped.
            if (WebKitWebView* view = script->app->view())
                webkit_web_view_evaluate_javascript(
                    view, script->source.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
            return G_SOURCE_REMOVE;
        },
        new PageScript { this, std::move(source) }, [](gpointer data) { delete static_cast<PageScript*>(data); });
    return {};
}

void Application::request_close()
{
    // With no view, or once closing is allowed, the window ends without asking the page.
    if (!m_view || m_close_allowed) {
        destroy_window();
        return;
    }
    // The page's quit confirmation takes the request when it is there; it
    // ends the window through plugin:window|destroy when it agrees.
    webkit_web_view_evaluate_javascript(m_view,
        "typeof window.__tlCloseRequested === 'function' ? window.__tlCloseRequested() === true : false", -1,
        nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* app = static_cast<Application*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            // Only a JavaScript true keeps the window open; an error, a missing function or any
            // other value closes it.
            bool taken = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
            if (value)
                g_object_unref(value);
            if (error)
                g_error_free(error);
            if (!taken)
                app->destroy_window();
        },
        this);
}

void Application::destroy_window()
{
    // Set first, so a close request arriving during destruction goes straight through without
    // asking the page again.
    m_close_allowed = true;
    if (m_window) {
        GtkWindow* window = m_window;
        // The member is cleared before gtk_widget_destroy, so a call made during destruction finds
        // no window and cannot destroy it twice.
        m_window = nullptr;
        gtk_widget_destroy(GTK_WIDGET(window));
    }
}

void Application::window_destroyed()
{
    m_window = nullptr;
    m_view = nullptr;
    m_close_allowed = true;
    // Ends gtk_main, which returns control to run().
    gtk_main_quit();
}

void Application::set_restart_executable(std::string path)
{
    // Locked because any thread may set the path while run() reads it under the same lock.
    std::lock_guard guard(m_restart_lock);
    m_restart_executable = std::move(path);
}

void Application::request_restart()
{
    // The flag is only read in run() after the event loop ends.
    m_restart = true;
    destroy_window();
}

namespace {

// Ascending order is required: next_zoom_level scans forward for larger steps and backward for
// smaller ones.
constexpr double zoom_steps[] = { 0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0 };

}

void Application::set_zoom(double level)
{
    // NaN, infinite, zero and negative levels are silently ignored.
    if (m_view && std::isfinite(level) && level > 0)
        webkit_web_view_set_zoom_level(m_view, level);
}

double Application::zoom() const
{
    return m_view ? webkit_web_view_get_zoom_level(m_view) : 1.0;
}

// Direction 0 resets to 1.0. Going up returns the first step more than 1e-6 above current (1.0 or
// 1.05 give 1.1, 3.0 stays 3.0); going down returns the last step more than 1e-6 below (1.0 gives
// 0.9, 0.3 stays 0.3). The tolerance moves a level that equals a step to its neighbour.
double next_zoom_level(double current, int direction)
{
    if (direction == 0)
        return 1.0;
    if (direction > 0) {
        for (double step : zoom_steps) {
            if (step > current + 1e-6)
                return step;
        }
        return zoom_steps[std::size(zoom_steps) - 1];
    }
    for (auto it = std::rbegin(zoom_steps); it != std::rend(zoom_steps); ++it) {
        if (*it < current - 1e-6)
            return *it;
    }
    return zoom_steps[0];
}

void Application::run(RunEventHook hook)
{
    // Blocks until window_destroyed calls gtk_main_quit.
    gtk_main();
    // From here on view() returns null, so script callbacks still pending find no view.
    m_view = nullptr;
    if (hook)
        hook(*this, RunEvent::Exit);
    // Flushed by hand because both execv and _exit skip the stdio flush that exit would do.
    std::fflush(nullptr);
    if (m_restart) {
        std::vector<char*> argv;
        // argv points into m_argv's strings, which stay alive until execv replaces the process.
        for (auto& arg : m_argv)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::string executable;
        {
            std::lock_guard guard(m_restart_lock);
            executable = m_restart_executable;
        }
        execv(executable.c_str(), argv.data());
        // execv returns only when it failed.
        std::perror("tessaloom: restart failed");
        _exit(1);
    }
    // _exit skips destructors and atexit handlers, so the Application is never destroyed.
    _exit(0);
}

}
