#pragma once

#include "model/parse_error.h"
#include "model/track.h"

#include <filesystem>
#include <optional>

namespace tl {

// Opens, reads and derives one telemetry file. Blocking: run it off the
// command runtime.
ParseResult<Track> parse_file(std::filesystem::path const& path, std::optional<Gate> const& gate);

}
