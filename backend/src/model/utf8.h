#pragma once

#include <cstddef>
#include <string_view>

namespace tl {

// Length of the well-formed UTF-8 sequence that starts at text[i] (no
// overlong forms, surrogates or code points above U+10FFFF), or 0.
size_t utf8_sequence_length(std::string_view text, size_t i);

bool is_valid_utf8(std::string_view text);

}
