#pragma once

#include "dispatch/command.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// Larger files are not library items; the cap keeps one stray file from
// filling memory.
inline constexpr size_t max_library_file_bytes = size_t(64) << 20;

// Objects kept as compact JSON text, one after another, already in the shape
// of the answer's array.
class JsonObjects {
public:
    size_t size() const { return m_ends.size(); }
    std::string_view operator[](size_t i) const;
    // Appends valid JSON text without the white space between its tokens.
    void append_compact(std::string_view text);
    // "[" + the objects separated by "," + "]".
    std::string take_array() &&;

private:
    std::string m_joined = "[";
    std::vector<size_t> m_ends;
};

// Every JSON object stored directly in `folder`, in the order the file system
// lists the entries. An entry counts when its extension is exactly "json", it
// is a regular file (links followed) no larger than the cap, and its text is
// an object `is_library_object_text` accepts; anything else is skipped and
// left alone. Failing to open or read the folder is the error.
std::expected<JsonObjects, std::string> list_json_dir(std::string const& folder);

// The command's answer: a JSON array of the objects in the lister's order,
// or the lister's error.
CommandResult respond_json_list(std::expected<JsonObjects, std::string> listed);

}
