#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "embedded_assets.h"
#include "permissions.h"

namespace tl::config {

struct WindowConfig {
    std::string label;
    std::string url; // a path of the embedded files
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    bool decorations = true;
    bool visible = true;
    bool fullscreen = false;
    bool maximized = false;
    bool zoom_hotkeys = false;
    bool file_drop = true;
};

struct SemanticVersion {
    uint64_t major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    std::string dev_url;
    std::string frontend_dist;
    bool asset_protocol = false;
    std::vector<std::string> asset_protocol_scope;
    nlohmann::json plugins; // settings by plugin name
};

// Everything the shell needs before the first window exists; fixed at build
// time. `assets` is the embedded table handed in by the run routine.
struct AppContext {
    AppConfig config;
    EmbeddedAssetTable const* assets = nullptr;
    PackageInfo package;
    WindowGrant grant;
};

AppContext build_context(EmbeddedAssetTable const& assets);

inline constexpr char const* update_endpoint = "https://dl.tessaloom.app/update.json";
// The public half of the release key (tessaloom-update.pub, Base64). Defined
// out of line so that the executable holds it once, as one string that is
// read at run time: the end-to-end tests swap it in a copy of the executable
// for a key they make.
extern char const updater_pubkey[];

}
