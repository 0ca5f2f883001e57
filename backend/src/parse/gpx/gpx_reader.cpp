#include "parse/readers.h"

namespace tl {

// Placeholder until the gpx reader lands.
ParseResult<Track> parse_gpx(std::filesystem::path const&, std::string_view)
{
    return std::unexpected(ParseError::parse("gpx", "reader not available yet"));
}

}
