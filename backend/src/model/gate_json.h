#pragma once

#include "model/track.h"

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tl {

// The `gate` argument: null or absent (nullptr) means no gate. The error is
// the JSON reader's detail; the dispatcher wraps it in its argument message.
std::expected<std::optional<Gate>, std::string> read_gate(nlohmann::json const* value);

}
