/*
 * Builds the fixed application context from the built-in identity values. It holds the
 * configuration with one main window, the development and frontend locations, the asset protocol
 * and the updater settings, plus package information and the main window's grant. The asset table
 * is stored by address, so it must outlive the context.
 */
#include "app_context.h"

#include <charconv>
#include <cstdlib>

#include "app_identity.h"

namespace tl::config {

namespace {

// A bad built-in version is a broken build, not a run-time condition.
SemanticVersion parse_version(std::string_view text)
{
    // Reads major.minor.patch with from_chars. The first two parts must be followed by '.', and
    // the third must end the text: 1.2.3 gives 1, 2, 3, while 1.2 or 1.2.3-rc aborts.
    SemanticVersion version;
    uint64_t* parts[] = { &version.major, &version.minor, &version.patch };
    char const* at = text.data();
    char const* end = text.data() + text.size();
    for (size_t i = 0; i < 3; ++i) {
        auto [next, error] = std::from_chars(at, end, *parts[i]);
        if (error != std::errc() || (i < 2 && (next == end || *next != '.')) || (i == 2 && next != end))
            std::abort();
        at = next + 1;
    }
    return version;
}

WindowConfig main_window()
{
    WindowConfig window;
    window.label = "main";
    window.url = "index.html";
    window.title = product_name;
    window.width = 1500;
    window.height = 950;
    window.min_width = 1100;
    window.min_height = 700;
    window.zoom_hotkeys = true;
    return window;
}

}

AppContext build_context(EmbeddedAssetTable const& assets)
{
    AppContext context;
    AppConfig& config = context.config;
    config.product_name = product_name;
    config.version = product_version;
    config.identifier = bundle_identifier;
    config.windows.push_back(main_window());
    config.dev_url = "http://localhost:1420";
    config.frontend_dist = "../dist";
    config.asset_protocol = true;
    config.asset_protocol_scope = { "**" };
    config.plugins = {
        { "updater",
            {
                { "endpoints", { update_endpoint } },
                { "pubkey", static_cast<char const*>(updater_pubkey) },
                { "windows", { { "installMode", "passive" } } },
            } },
    };

    context.assets = &assets;
    context.package = { product_name, parse_version(product_version), package_authors, package_description };
    context.grant = build_main_window_grant();
    return context;
}

}
