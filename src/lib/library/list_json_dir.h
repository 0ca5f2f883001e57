#pragma once

#include "dispatch/command.h"

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace tl {

// Larger files are not library items; the cap keeps one stray file from
// filling memory.
inline constexpr size_t max_library_file_bytes = size_t(64) << 20;

// The text of every JSON object stored directly in `folder`, in the order the
// file system lists the entries. An entry counts when its extension is exactly
// "json", it is a regular file (links followed) no larger than the cap, and
// its text is an object `is_library_object_text` accepts; anything else is
// skipped and left alone. The texts come without white space between tokens.
// Failing to open or read the folder is the error.
using JsonTexts = std::vector<std::string>;
std::expected<JsonTexts, std::string> list_json_dir(std::string const& folder);

// The command's answer: a JSON array of the objects in the lister's order,
// or the lister's error.
CommandResult respond_json_list(std::expected<JsonTexts, std::string> listed);

}
