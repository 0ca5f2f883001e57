#include "parse/readers.h"

namespace tl {

// Placeholder until the fit reader lands.
ParseResult<Track> parse_fit(std::filesystem::path const&, std::string_view)
{
    return std::unexpected(ParseError::parse("fit", "reader not available yet"));
}

}
