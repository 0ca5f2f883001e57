#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "app/app_state.h"
#include "app_context.h"
#include "dispatch/command.h"
#include "media/media_server.h"

namespace tl::shell {

class Application;

enum class PageLoadPhase { Started, Finished };
enum class RunEvent { Exit };

struct ShellOptions {
    bool automation = false; // let WebKitWebDriver drive the window
};

// One call of a plugin or core operation, "plugin:MODULE|COMMAND". Operations
// run on the main thread and answer through `resolve`, at once or later.
struct PluginCall {
    Application& app;
    std::string key;
    nlohmann::json args;
    Resolver resolve;
};

using PluginOperation = std::function<void(PluginCall)>;

struct Plugin {
    std::string name;
    std::map<std::string, PluginOperation, std::less<>> operations;
};

using PageLoadHook = std::function<void(Application&, PageLoadPhase)>;
using RunEventHook = std::function<void(Application&, RunEvent)>;
using SetupHook = std::function<bool(Application&)>;
using InvokeHandler = std::function<bool(AppState&, CommandRequest)>;

class Builder {
public:
    Builder& plugin(Plugin);
    Builder& manage(AppState&);
    Builder& setup(SetupHook);
    Builder& on_page_load(PageLoadHook);
    Builder& invoke_handler(InvokeHandler);

    // Opens the display, makes the web context, the window `main` and its
    // web view. Fails with a message when any of that is impossible.
    std::expected<std::unique_ptr<Application>, std::string> build(
        config::AppContext, ShellOptions, int argc, char** argv);

private:
    friend class Application;
    std::vector<Plugin> m_plugins;
    AppState* m_state = nullptr;
    SetupHook m_setup;
    PageLoadHook m_page_load;
    InvokeHandler m_invoke;
};

class Application {
public:
    ~Application();
    Application(Application const&) = delete;
    Application& operator=(Application const&) = delete;

    // Runs the event loop; on its end, Exit goes to `hook`, then the process
    // ends (or starts itself again after a restart request).
    [[noreturn]] void run(RunEventHook hook);

    config::AppContext const& context() const { return m_context; }
    AppState& state() { return *m_state; }
    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    bool automation() const { return m_options.automation; }

    // Delivers an event to the page; any thread. Event names hold letters,
    // digits and "-", "/", ":", "_".
    std::expected<void, std::string> emit(std::string_view event, nlohmann::json const& payload);

    // Asks the page whether the window may close (its quit confirmation);
    // closes at once when no page can answer.
    void request_close();
    // Ends the window without asking; the event loop then ends.
    void destroy_window();
    void request_restart();
    // What a restart runs: the executable recorded at start, or the one an
    // update installed since (the running file may be gone by then). Any thread.
    void set_restart_executable(std::string path);

    // Runs a command request of the page: plugin keys through the grant of
    // `main`, everything else through the dispatcher. Main thread.
    void dispatch(std::string name, std::expected<std::variant<nlohmann::json, RawBodyRequest>, std::string> payload,
        Resolver resolve, std::vector<std::pair<std::string, std::string>> json_headers = {});

    void set_zoom(double level);
    double zoom() const;

    // Paths of a file drag, kept between the drag's data and its drop.
    struct DropTracker {
        std::vector<std::string> paths;
        bool awaiting_data = false;
    };
    DropTracker& drop_tracker() { return m_drop; }
    gint64& last_crash_reload() { return m_last_crash_reload; }

    // Called by the window layer.
    void page_load(PageLoadPhase);
    void window_destroyed();

private:
    friend class Builder;
    Application(config::AppContext, ShellOptions, Builder&&);
    bool create_window(std::string& error);
    void call_plugin(std::string key, nlohmann::json args, Resolver resolve);
    config::CallOrigin page_origin() const;

    config::AppContext m_context;
    ShellOptions m_options;
    std::vector<Plugin> m_plugins;
    AppState* m_state = nullptr;
    PageLoadHook m_page_load;
    InvokeHandler m_invoke;
    WebKitWebContext* m_web_context = nullptr;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    bool m_close_allowed = false;
    bool m_restart = false;
    DropTracker m_drop;
    gint64 m_last_crash_reload = 0;
    std::vector<std::string> m_argv;
    std::mutex m_restart_lock;
    std::string m_restart_executable;
    std::unique_ptr<media::MediaServer> m_media;
};

}
