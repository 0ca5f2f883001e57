#include "parse/readers.h"

namespace tl {

// Placeholder until the vbo reader lands.
ParseResult<Track> parse_vbo(std::filesystem::path const&, std::string_view)
{
    return std::unexpected(ParseError::parse("vbo", "reader not available yet"));
}

}
