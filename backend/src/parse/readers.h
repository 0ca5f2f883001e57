#pragma once

// The readers that parse_file dispatches to by extension. Each builds a Track
// as its format gives it; derivation completes it afterwards. None keeps
// state between calls.

#include "base/input_file.h"
#include "model/parse_error.h"
#include "model/track.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tl {

// "mp4", "mov": walks the container by seeking, never reads it whole.
ParseResult<Track> parse_gpmf(InputFile const& file, std::string name);

// "gpx", "fit", "vbo", "csv": the whole file's bytes.
ParseResult<Track> parse_gpx(std::filesystem::path const& path, std::string_view bytes);
ParseResult<Track> parse_fit(std::filesystem::path const& path, std::string_view bytes);
ParseResult<Track> parse_vbo(std::filesystem::path const& path, std::string_view bytes);
ParseResult<Track> parse_csv(std::filesystem::path const& path, std::string_view bytes);

}
