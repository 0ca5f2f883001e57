#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tl {

// Parses JSON text like nlohmann::json::parse, but refuses an object that
// names the same key twice ("duplicate field `k`") instead of keeping only
// the last value: once text is parsed, a repeat can no longer be seen.
std::expected<nlohmann::json, std::string> parse_json_refusing_repeats(std::string_view text);

}
