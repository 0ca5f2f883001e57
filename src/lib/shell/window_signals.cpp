/*
 * Wires the GTK window and its WebKit view to the Application. This covers close requests, window
 * destruction, Ctrl zoom keys, page-load phases, the navigation policy, new-window requests,
 * web-process ends, file drops and WebDriver sessions. Each handler gets the Application as user
 * data, so the Application must outlive the window and the view. Navigation stays within the app's
 * origin, while new-window links go to the system handler under the opener's URL rules. A drop is
 * assembled in the Application's drop tracker from two signals that may come in either order.
 */
#include "shell/window_signals.h"

#include <cstdio>

#include "app_identity.h"
#include "shell/app_scheme.h"
#include "shell/application.h"
#include "shell/plugins.h"

namespace tl::shell {

namespace {

Application& app_of(gpointer data)
{
    return *static_cast<Application*>(data);
}

// TRUE stops GTK's default destruction, so the Application decides whether and when the window
// closes.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    app_of(data).request_close();
    return TRUE;
}

void on_destroy(GtkWidget*, gpointer data)
{
    app_of(data).window_destroyed();
}

// Only Ctrl combinations count: plus, equal or keypad add zoom in, minus, underscore or keypad
// subtract zoom out, and 0 resets. Any other key returns FALSE and reaches the page; a zoom key is
// consumed.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data)
{
    if (!(event->state & GDK_CONTROL_MASK))
        return FALSE;
    int direction;
    switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
        direction = 1;
        break;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
        direction = -1;
        break;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
        direction = 0;
        break;
    default:
        return FALSE;
    }
    Application& app = app_of(data);
    app.set_zoom(next_zoom_level(app.zoom(), direction));
    return TRUE;
}

// Other load events, such as redirected or committed, are not forwarded.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event == WEBKIT_LOAD_STARTED)
        app_of(data).page_load(PageLoadPhase::Started);
    else if (event == WEBKIT_LOAD_FINISHED)
        app_of(data).page_load(PageLoadPhase::Finished);
}

// Accepts the origin itself or anything under it after a slash, also behind a "blob:" prefix. With
// origin O, the URIs O, O/page and blob:O/page pass, but Oextra fails because the character after
// O is not a slash.
bool is_app_uri(std::string_view uri)
{
    std::string_view origin = app_origin;
    if (uri.starts_with("blob:"))
        uri.remove_prefix(5);
    return uri == origin || (uri.starts_with(origin) && uri.size() > origin.size() && uri[origin.size()] == '/');
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    // Response and other decision types return FALSE, so WebKit applies its default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* uri_text = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A null URI becomes empty, which matches none of the allowed forms and is ignored.
    std::string uri = uri_text ? uri_text : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // A link for a new window leaves the app: the system browser opens
        // it, within the opener's URL rules.
        webkit_policy_decision_ignore(decision);
        // The view itself never opens the window; a refusal by the URL rules is only logged.
        if (auto opened = open_url_with_rules(app_of(data), uri, std::nullopt); !opened)
            std::fprintf(stderr, "tessaloom: %s\n", opened.error().c_str());
        return TRUE;
    }
    // Every other target, such as an outside site or a file URL, is blocked in place rather than
    // opened elsewhere.
    if (is_app_uri(uri) || uri == "about:blank" || uri == "about:srcdoc")
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Returning null refuses a second view, because new-window requests are already turned away in
// decide-policy.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    return nullptr;
}

// A page whose web process ended is blank; load it again, but not in a loop
// when it ends again at once.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data)
{
    // Any reason other than the memory limit is reported as a crash.
    char const* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash";
    gint64& last = app_of(data).last_crash_reload();
    gint64 now = g_get_monotonic_time();
    // last is zero until the first reload. An end within 10 seconds of that reload is logged but
    // not reloaded, and last keeps the old time, so a later end reloads again.
    if (last && now - last < 10 * G_USEC_PER_SEC) {
        std::fprintf(stderr, "tessaloom: the web process ended again (%s)\n", why);
        return;
    }
    last = now;
    std::fprintf(stderr, "tessaloom: the web process ended (%s); reloading the page\n", why);
    webkit_web_view_reload(view);
}

// The tracker is emptied and the waiting flag cleared before emitting, so each drop reaches the
// page once. An empty list emits nothing, and the emit result is discarded.
void deliver_drop(Application& app)
{
    auto& drop = app.drop_tracker();
    nlohmann::json paths = nlohmann::json::array();
    for (auto& path : drop.paths)
        paths.push_back(path);
    drop.paths.clear();
    drop.awaiting_data = false;
    if (!paths.empty())
        (void)app.emit("file-drop", { { "paths", paths } });
}

// WebKit asks for the drag's data while it moves over the page; the paths are
// kept and handed to the page when the drop happens.
void on_drag_data_received(
    GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint, gpointer data)
{
    Application& app = app_of(data);
    gchar** uris = gtk_selection_data_get_uris(selection);
    if (!uris)
        return;
    auto& drop = app.drop_tracker();
    // Each arrival replaces earlier paths, and URIs that do not map to a local file name are
    // skipped.
    drop.paths.clear();
    for (gchar** uri = uris; *uri; ++uri) {
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            drop.paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    // The drop already happened before this data came, so it is delivered now.
    if (drop.awaiting_data)
        deliver_drop(app);
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data)
{
    Application& app = app_of(data);
    // When the drop comes before its data, the waiting flag lets drag-data-received deliver it.
    // FALSE leaves the drop to WebKit's own handling too.
    if (app.drop_tracker().paths.empty())
        app.drop_tracker().awaiting_data = true;
    else
        deliver_drop(app);
    return FALSE;
}

}

void connect_window_signals(Application& app, config::WindowConfig const& settings)
{
    GtkWidget* window = GTK_WIDGET(app.window());
    GtkWidget* view = GTK_WIDGET(app.view());
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &app);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &app);
    // Zoom keys and file drops are connected only when the window config enables them.
    if (settings.zoom_hotkeys)
        g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), &app);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &app);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
    g_signal_connect(view, "create", G_CALLBACK(on_create), &app);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &app);
    if (settings.file_drop) {
        g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), &app);
        g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), &app);
    }
}

void connect_automation(Application& app, WebKitWebContext* context)
{
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
            WebKitApplicationInfo* info = webkit_application_info_new();
            webkit_application_info_set_name(info, config::product_name);
            auto const& version = app_of(data).context().package.version;
            webkit_application_info_set_version(info, static_cast<guint64>(version.major),
                static_cast<guint64>(version.minor), static_cast<guint64>(version.patch));
            webkit_automation_session_set_application_info(session, info);
            webkit_application_info_unref(info);
            // Every view a session asks for is the app's single main view; no new view is ever
            // made.
            g_signal_connect(session, "create-web-view",
                G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                    return app_of(data).view();
                }),
                data);
        }),
        &app);
}

}
