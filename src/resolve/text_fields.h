#pragma once

#include "base/shortest_decimal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tl {

// The comms files' lines as key and value: split at LF, a CR before it
// dropped, each at its first "="; lines without "=" are skipped.
std::vector<std::pair<std::string_view, std::string_view>> key_value_lines(std::string_view text);

// Decimal readers with an optional sign ("+" too); nothing else around them.
std::optional<int64_t> read_i64(std::string_view text);
std::optional<uint32_t> read_u32(std::string_view text);
std::optional<double> read_f64(std::string_view text);

// Every TAB, CR and LF replaced by one space.
std::string one_line(std::string_view text);

}
