#pragma once

#include <optional>
#include <string>

namespace tl {

// A comms file's text, or nullopt when it is missing, not a regular file,
// larger than the files of the protocol ever are, or not valid UTF-8. It
// never blocks: a FIFO planted under the name is refused, not waited on.
std::optional<std::string> read_comms_file(std::string const& path);

}
