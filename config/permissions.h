#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tl::config {

// Where a call comes from: one of the application's own embedded pages, or
// anything else.
enum class CallOrigin { Local, Remote };

struct GrantEntry {
    CallOrigin origin = CallOrigin::Local;
    std::vector<std::string> windows;  // glob patterns of window labels
    std::vector<std::string> webviews; // glob patterns of web view labels
    std::optional<uint64_t> scope_id;
};

// Scope values are plain JSON values (null, bool, number, string, list, map).
struct ScopeRules {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

using GrantMap = std::map<std::string, std::vector<GrantEntry>, std::less<>>;

// What the window `main` may call among the shell's core operations and the
// plugins' operations, keyed "plugin:MODULE|COMMAND". Immutable once built.
struct WindowGrant {
    GrantMap allowed;
    GrantMap denied;
    std::map<uint64_t, ScopeRules> command_scopes;
    std::map<std::string, ScopeRules, std::less<>> global_scopes;
};

// Built from constants; nothing is read at run time.
WindowGrant build_main_window_grant();

// The entries admitting this call; empty means refused. Keys that do not
// begin with "plugin:" are the application's own commands and are never
// looked up here: callers pass them straight on.
std::vector<GrantEntry const*> check_command_access(WindowGrant const&, std::string_view key,
    std::string_view window_label, std::string_view webview_label, CallOrigin);

// The module's global scope; both lists empty when it holds none.
ScopeRules const& global_scope_of(WindowGrant const&, std::string_view module);

// The page's text for a refused call.
std::string acl_refusal_text(std::string_view key);

// Glob of labels and URL rules: "*" is any run of characters, "?" one.
bool glob_match(std::string_view pattern, std::string_view text);

}
