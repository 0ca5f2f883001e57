#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// The bridge script as it lies in the tree, byte for byte.
std::string_view embedded_bridge_script();

// The text of its first `local VERSION = ` line, outer double quotes removed.
std::optional<std::string> bridge_script_version();

// `path` as a Lua long-bracket string literal: the smallest level from two up
// whose closing sequence first occurs at the literal's end. A CR or LF is
// refused: the editor's reader would change it, and the line would break.
std::expected<std::string, std::string> lua_long_string(std::string_view path);

// What an install writes: the comms folder assigned to TESSALOOM_COMMS_DIR,
// two line feeds, then the embedded script unchanged.
std::expected<std::string, std::string> bridge_script_text();

}
