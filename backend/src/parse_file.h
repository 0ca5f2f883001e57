#pragma once

#include "base/input_file.h"
#include "model/parse_error.h"
#include "model/track.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// The readers parse_file dispatches to, by extension.
struct ReaderTable {
    std::function<ParseResult<Track>(InputFile const&, std::string)> gpmf; // "mp4", "mov"
    using BytesReader = std::function<ParseResult<Track>(std::filesystem::path const&, std::string_view)>;
    BytesReader gpx;
    BytesReader fit;
    BytesReader vbo;
    BytesReader csv;
};

ReaderTable const& file_readers();

// Opens, reads and derives one telemetry file. Blocking: run it off the
// command runtime.
ParseResult<Track> parse_file(std::filesystem::path const& path, std::optional<Gate> const& gate);
ParseResult<Track> parse_file(
    std::filesystem::path const& path, std::optional<Gate> const& gate, ReaderTable const& readers);

// The extension that chooses the reader: the text after the last dot of the
// file name, ASCII lower-cased; empty when there is none.
std::string file_extension(std::filesystem::path const& path);

// The Track name of a video clip: the file stem, or "GoPro clip" when the
// stem is not valid UTF-8.
std::string clip_name(std::filesystem::path const& path);

}
