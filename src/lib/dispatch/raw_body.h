#pragma once

#include "dispatch/command.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tl {

// A header's text after percent-decoding; "missing NAME header" when absent.
std::expected<std::string, std::string> required_header(RawBodyRequest const&, std::string_view name);

// A required header read as an unsigned decimal integer (optional leading "+").
std::expected<uint64_t, std::string> number_header(RawBodyRequest const&, std::string_view name);

// Percent-decoding with "+" as a space; the result must be valid UTF-8.
std::expected<std::string, std::string> url_decode_header(std::string_view value);

// Reads an unsigned 64-bit decimal with the number reader's messages.
std::expected<uint64_t, std::string> parse_u64(std::string_view text);

// UTF-8 check with the byte-index messages the page shows.
std::expected<void, std::string> check_utf8(std::string_view bytes);

// Tab or 0x20..0x7E only.
bool is_visible_ascii(std::string_view value);

}
