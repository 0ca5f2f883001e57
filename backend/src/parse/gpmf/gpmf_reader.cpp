#include "parse/readers.h"

namespace tl {

// Placeholder until the gpmf reader lands.
ParseResult<Track> parse_gpmf(InputFile const&, std::string)
{
    return std::unexpected(ParseError::parse("gpmf", "reader not available yet"));
}

}
