/*
 * Builds the fixed permission table for the window labelled main and decides whether a call may
 * run. build_main_window_grant turns the module and command constants into keys such as
 * plugin:window|close, each with entries that admit only local calls from a window matching main,
 * and adds the opener's URL rules as a global scope. check_command_access looks a key up and keeps
 * the entries whose origin and label patterns fit the caller, matching the patterns with
 * glob_match.
 */
#include "permissions.h"

#include <initializer_list>

namespace tl::config {

namespace {

struct ModuleGrant {
    char const* module;
    std::initializer_list<char const*> commands;
};

// The grant of window `main`: the nine core modules' default sets, window
// close/destroy, web view zoom, the dialog, opener and updater default sets,
// the process plugin's restart alone (its exit stays refused), and the
// application's secrets module.
ModuleGrant const main_window_commands[] = {
    { "app", { "bundle_type", "identifier", "name", "register_listener", "remove_listener",
                 "supports_multiple_windows", "version", "shell_version" } },
    { "dialog", { "message", "open", "save" } },
    { "event", { "emit", "emit_to", "listen", "unlisten" } },
    { "image", { "from_bytes", "from_path", "new", "rgba", "size" } },
    { "menu", { "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                  "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                  "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                  "set_checked", "set_enabled", "set_icon", "set_text", "text" } },
    { "opener", { "open_url", "reveal_item_in_dir" } },
    { "path", { "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                  "resolve_directory" } },
    { "process", { "restart" } },
    { "secrets", { "get", "remove", "set" } },
    { "resources", { "close" } },
    { "tray", { "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                  "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
                  "set_title", "set_tooltip", "set_visible" } },
    { "updater", { "check", "download", "download_and_install", "install" } },
    { "webview", { "get_all_webviews", "internal_toggle_devtools", "set_webview_zoom", "webview_position",
                     "webview_size" } },
    { "window", { "activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                    "destroy", "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                    "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                    "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                    "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
                    "primary_monitor", "scale_factor", "scene_identifier", "theme", "title" } },
};

// Each entry admits local calls only, names the window pattern main with no web view patterns and
// carries no scope id, so only a window whose label matches main gets in.
GrantEntry main_window_entry()
{
    return { CallOrigin::Local, { "main" }, {}, std::nullopt };
}

// Returns true on the first match; an empty list is false, so entries without web view patterns
// are decided on the window label alone.
bool matches_any(std::vector<std::string> const& patterns, std::string_view label)
{
    for (auto const& pattern : patterns) {
        if (glob_match(pattern, label))
            return true;
    }
    return false;
}

}

WindowGrant build_main_window_grant()
{
    WindowGrant grant;
    for (auto const& module : main_window_commands) {
        for (char const* command : module.commands) {
            // For module window and command close the key is plugin:window|close; operator[]
            // creates the entry vector the first time a key is used.
            std::string key = std::string("plugin:") + module.module + "|" + command;
            auto& entries = grant.allowed[key];
            entries.push_back(main_window_entry());
            // The opener's two commands are granted twice (its default set
            // and again by name); the URL rules are held once.
            if (std::string_view(module.module) == "opener")
                entries.push_back(main_window_entry());
        }
    }
    ScopeRules opener;
    for (char const* url : { "mailto:*", "tel:*", "http://*", "https://*" })
        opener.allow.push_back({ { "url", url } });
    grant.global_scopes.emplace("opener", std::move(opener));
    return grant;
}

// Only allowed is read, and a missing key gives an empty vector. A Remote call skips every Local
// entry, so this table refuses it always. The returned pointers point into grant and hold only
// while grant is neither changed nor destroyed.
std::vector<GrantEntry const*> check_command_access(WindowGrant const& grant, std::string_view key,
    std::string_view window_label, std::string_view webview_label, CallOrigin origin)
{
    std::vector<GrantEntry const*> admitted;
    auto found = grant.allowed.find(key);
    if (found == grant.allowed.end())
        return admitted;
    for (auto const& entry : found->second) {
        if (entry.origin == CallOrigin::Local && origin != CallOrigin::Local)
            continue;
        if (matches_any(entry.windows, window_label) || matches_any(entry.webviews, webview_label))
            admitted.push_back(&entry);
    }
    return admitted;
}

// A module with no entry gets a function-local static empty ScopeRules, so the reference stays
// valid after the call returns.
ScopeRules const& global_scope_of(WindowGrant const& grant, std::string_view module)
{
    static ScopeRules const none;
    auto found = grant.global_scopes.find(module);
    return found == grant.global_scopes.end() ? none : found->second;
}

// For plugin:dialog|open the text is: Command plugin:dialog|open not allowed by ACL.
std::string acl_refusal_text(std::string_view key)
{
    return "Command " + std::string(key) + " not allowed by ACL";
}

// A star records its place and how much text it has taken; on a mismatch the last star takes one
// more character and matching resumes after it. For *b against abb: b fails on a, so the star
// takes a; b matches, but text remains, so the star takes one more and b matches the last b: true.
// Trailing stars match nothing, so * matches empty text.
bool glob_match(std::string_view pattern, std::string_view text)
{
    // Iterative matcher with one backtrack point: linear in practice.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}
