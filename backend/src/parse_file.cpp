#include "parse_file.h"

#include "parse/readers.h"

namespace tl {

// Placeholder until dispatch and derivation land.
ParseResult<Track> parse_file(std::filesystem::path const& path, std::optional<Gate> const&)
{
    auto file = InputFile::open(path);
    if (!file)
        return std::unexpected(ParseError::io(file.error()));
    return std::unexpected(ParseError::no_telemetry("telemetry parsing is not available yet"));
}

}
