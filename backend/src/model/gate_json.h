#pragma once

#include "model/track.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tl {

// The `gate` argument: null or absent (nullptr) means no gate. The error is
// the JSON reader's detail; the dispatcher wraps it in its argument message.
// A parsed value can no longer show a key written twice (the parser kept the
// last one); read_gate_text sees the text and refuses such repeats.
std::expected<std::optional<Gate>, std::string> read_gate(nlohmann::json const* value);

// The gate from its own JSON text ("null" included).
std::expected<std::optional<Gate>, std::string> read_gate_text(std::string_view text);

}
