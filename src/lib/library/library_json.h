#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tl {

// Deeper values are refused both ways: the JSON writer recurses once per
// level and would exhaust the stack long before the reader, which does not,
// gives up.
inline constexpr size_t max_library_nesting = 1000;

enum class JsonLayout {
    // One member or element per line, two spaces per level; gauges and profiles.
    Pretty,
    // No white space at all; drafts.
    Compact,
};

// Objects and lists along the deepest path of `value` (a scalar is 0), found
// without recursion and without looking further than `limit` + 1.
size_t json_nesting(nlohmann::json const& value, size_t limit = max_library_nesting);

// The item's file content: keys sorted by their UTF-8 bytes at every depth
// (the generic value keeps them so), strings as UTF-8 with only quotation
// marks, backslashes and control characters escaped, no final line break.
std::expected<std::string, std::string> library_json_text(nlohmann::json const& value, JsonLayout layout);

// Whether `text` is one strict JSON object nested at most `max_library_nesting`
// deep. A leading byte-order mark makes it invalid.
bool is_library_object_text(std::string_view text);

// Writes valid JSON text without the white space between its tokens to
// `out` (which may be `text` itself) and returns the length written; strings
// are left as they are.
size_t compact_json_text(std::string_view text, char* out);
void compact_json_text(std::string& text);

}
