#pragma once

#include <expected>
#include <string>

namespace tl {

// Moves a file by renaming it, or, across file systems, by copying its
// content, mode and times to the destination and then deleting the source.
// An existing destination is never replaced. A failed copy leaves the source
// and no partial destination; a failed deletion after a good copy leaves both.
std::expected<void, std::string> move_file(std::string const& source, std::string const& destination);

}
