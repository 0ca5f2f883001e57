#pragma once

#include "model/track.h"

#include <expected>
#include <optional>
#include <string>

namespace tl {

// The body of the parse_telemetry command: the Track as JSON text, or the
// error text the page shows. Blocking; the dispatcher runs it on the
// blocking pool.
std::expected<std::string, std::string> parse_telemetry_json(std::string const& path, std::optional<Gate> const& gate);

}
