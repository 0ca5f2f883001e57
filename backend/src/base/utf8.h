#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// Length of the well-formed UTF-8 sequence that starts at text[i] (no
// overlong forms, surrogates or code points above U+10FFFF), or 0.
size_t utf8_sequence_length(std::string_view text, size_t i);

// Length (at least 1) of the maximal ill-formed subpart at text[i]: the byte
// there and the bytes after it that could still have continued it.
size_t utf8_invalid_run_length(std::string_view text, size_t i);

bool is_valid_utf8(std::string_view text);

// FIT strings and the track writer replace each bad byte: devices write
// Latin-1, one character per byte, and one U+FFFD per lost character keeps the
// text's length. Text files and program output replace each maximal bad run,
// as the standard decoders do.
enum class Utf8Replacement { PerByte, PerInvalidRun };

// The text with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text, Utf8Replacement);

// Where text stops being UTF-8: the byte offset and length of the maximal
// ill-formed subpart there, and whether the end of the text cut it short.
struct Utf8Fault {
    size_t index;
    size_t length;
    bool cut_short;
};
std::optional<Utf8Fault> first_utf8_fault(std::string_view text);

}
