/*
 * Checks the command access grant built for the main window, the glob matcher used by its scopes,
 * and the identity and window settings that build_context carries. The admitted helper counts the
 * grant entries check_command_access returns for a command key, window label and call origin, so 0
 * means refused and 2 means two entries allow the command.
 */
#include <gtest/gtest.h>

#include "app_context.h"
#include "permissions.h"

using namespace tl::config;

namespace {

WindowGrant const& grant()
{
    // Built once and shared by every test in this file.
    static WindowGrant const built = build_main_window_grant();
    return built;
}

size_t admitted(std::string_view key, std::string_view window = "main", CallOrigin origin = CallOrigin::Local)
{
    return check_command_access(grant(), key, window, "main", origin).size();
}

}

TEST(MainWindowGrant, admits_exactly_the_granted_operations)
{
    struct Case {
        char const* key;
        size_t entries;
    } const cases[] = {
        { "plugin:window|close", 1 },
        { "plugin:window|destroy", 1 },
        { "plugin:window|internal_toggle_maximize", 1 },
        { "plugin:window|set_title", 0 },
        { "plugin:process|restart", 1 },
        { "plugin:process|exit", 0 },
        { "plugin:opener|open_url", 2 },
        { "plugin:opener|reveal_item_in_dir", 2 },
        { "plugin:opener|open_path", 0 },
        { "plugin:dialog|message", 1 },
        { "plugin:dialog|ask", 0 },
        { "plugin:dialog|confirm", 0 },
        { "plugin:updater|download_and_install", 1 },
        { "plugin:webview|set_webview_zoom", 1 },
        { "plugin:path|resolve_directory", 1 },
        { "plugin:app|version", 1 },
        { "plugin:secrets|get", 1 },
        { "plugin:secrets|set", 1 },
        { "plugin:secrets|remove", 1 },
        { "plugin:secrets|list", 0 },
        { "plugin:Window|close", 0 },
        { "plugin:window|close ", 0 },
        { "read_text_file", 0 }, // the app's own commands are not in the grant at all
    };
    for (auto const& c : cases)
        EXPECT_EQ(admitted(c.key), c.entries) << c.key;
    // The grant holds 108 allowed entries and no deny lists or per-command scopes.
    EXPECT_EQ(grant().allowed.size(), 108u);
    EXPECT_TRUE(grant().denied.empty());
    EXPECT_TRUE(grant().command_scopes.empty());
}

TEST(MainWindowGrant, refuses_other_windows_and_foreign_pages)
{
    // The window label must match "main" exactly, including case.
    EXPECT_EQ(admitted("plugin:window|close", "main2"), 0u);
    EXPECT_EQ(admitted("plugin:window|close", "Main"), 0u);
    // A call from a remote origin is refused even for an allowed command in the main window.
    EXPECT_EQ(admitted("plugin:window|close", "main", CallOrigin::Remote), 0u);
    EXPECT_EQ(acl_refusal_text("plugin:window|set_title"), "Command plugin:window|set_title not allowed by ACL");
}

TEST(MainWindowGrant, opener_url_rules_are_its_only_scope)
{
    // Only the opener module has scope rules; the dialog and updater scopes are empty.
    auto const& opener = global_scope_of(grant(), "opener");
    ASSERT_EQ(opener.allow.size(), 4u);
    EXPECT_EQ(opener.allow[0], nlohmann::json({ { "url", "mailto:*" } }));
    EXPECT_EQ(opener.allow[3], nlohmann::json({ { "url", "https://*" } }));
    EXPECT_TRUE(opener.deny.empty());
    for (char const* module : { "dialog", "updater" }) {
        EXPECT_TRUE(global_scope_of(grant(), module).allow.empty()) << module;
        EXPECT_TRUE(global_scope_of(grant(), module).deny.empty()) << module;
    }
}

TEST(GlobMatch, star_spans_any_run_of_characters)
{
    struct Case {
        char const* pattern;
        char const* text;
        bool matches;
    } const cases[] = {
        { "https://*", "https://example.com/a/b?x=1&y=2&z=3", true },
        { "http://*", "http://localhost:8080/", true },
        { "mailto:*", "mailto:someone@example.com", true },
        { "https://*", "file:///etc/passwd", false },
        { "https://*", "https:/", false },
        { "main", "main", true },
        { "main", "mainx", false },
        { "*", "", true },
        { "a*b*c", "aXXbYYc", true },
        { "a*b*c", "aXXbYY", false },
        { "ma?n", "main", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(glob_match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(AppContext, carries_identity_window_and_updater_settings)
{
    EmbeddedAssetTable empty;
    AppContext context = build_context(empty);
    EXPECT_EQ(context.config.product_name, "Tessaloom");
    EXPECT_EQ(context.config.version, "0.10.2");
    EXPECT_EQ(context.config.identifier, "com.bramo.tessaloom");
    ASSERT_EQ(context.config.windows.size(), 1u);
    auto const& window = context.config.windows.front();
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.url, "index.html");
    EXPECT_EQ(window.title, "Tessaloom");
    // Both sides are put in arrays so the four sizes are compared in one check.
    EXPECT_EQ((std::array { window.width, window.height, window.min_width, window.min_height }),
        (std::array { 1500, 950, 1100, 700 }));
    EXPECT_TRUE(window.resizable);
    EXPECT_TRUE(window.zoom_hotkeys);
    auto const& updater = context.config.plugins.at("updater");
    std::string endpoint = updater.at("endpoints").at(0);
    EXPECT_EQ(endpoint.size(), 36u);
    EXPECT_TRUE(endpoint.starts_with("https://") && endpoint.ends_with("/update.json"));
    EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
    EXPECT_EQ(updater.at("windows").at("installMode"), "passive");
    EXPECT_EQ(context.package.version.minor, 10u);
    EXPECT_EQ(context.package.description.size(), 57u);
    // The context keeps the address of the given asset table, not a copy.
    EXPECT_EQ(context.assets, &empty);
}
