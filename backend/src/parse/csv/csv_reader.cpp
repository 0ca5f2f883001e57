#include "parse/readers.h"

namespace tl {

// Placeholder until the csv reader lands.
ParseResult<Track> parse_csv(std::filesystem::path const&, std::string_view)
{
    return std::unexpected(ParseError::parse("csv", "reader not available yet"));
}

}
