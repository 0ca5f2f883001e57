#pragma once

#include <expected>
#include <string>
#include <vector>

namespace tl {

// $XDG_DATA_HOME when it is an absolute UTF-8 path, else $HOME/.local/share;
// "HOME is not set" when neither serves. Read at every call, never cached.
std::expected<std::string, std::string> user_data_home();

// The editor's per-user scripts folder, the only entry of the list.
std::expected<std::vector<std::string>, std::string> resolve_script_dirs();

// $PUBLIC/tessaloom-resolve when PUBLIC is an absolute path, else the
// application data folder + "/tessaloom-resolve". Creates nothing.
std::expected<std::string, std::string> bridge_comms_dir();

// Creates the comms folder (0700) and its missing parents; the folder's path
// or the system's error text.
std::expected<std::string, std::string> create_comms_dir();

}
