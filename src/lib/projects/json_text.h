#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tl {

// Pieces of the listing answers, written straight into their text so that
// the keys keep their order. Bytes that are not UTF-8 become U+FFFD.
void append_json_string(std::string& out, std::string_view text);
void append_json_string_or_null(std::string& out, std::optional<std::string> const& text);
void append_json_number(std::string& out, double value);

}
