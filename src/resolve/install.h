#pragma once

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tl {

struct BridgeInstallState {
    bool installed = false;
    bool upToDate = false;
    std::string path;
    std::optional<std::string> version;
};

// Whether the editor's scripts folder holds the script an install would write now.
BridgeInstallState bridge_install_state();
nlohmann::ordered_json install_state_json(BridgeInstallState const&);

// Stops a running bridge, then writes the script into every scripts folder;
// the written paths joined with "\n".
std::expected<std::string, std::string> install_bridge();

// outputDir + "/Tessaloom-Resolve", created; a relative outputDir is taken
// from the current folder and answered absolute, since the editor resolves
// paths against a folder of its own.
std::expected<std::string, std::string> prepare_layers_dir(std::string const& outputDir);

}
