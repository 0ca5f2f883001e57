/*
 * Reads FIT strings and stores them as valid UTF-8. first_text cuts a field at its first NUL, and
 * store_text copies text into an arena, replacing each byte that starts no valid sequence with
 * U+FFFD.
 */
#include "parse/fit/fit_text.h"

#include "model/utf8.h"

#include <cstring>
#include <string>

namespace tl::fit {

std::string_view first_text(std::span<uint8_t const> bytes)
{
    auto const* begin = reinterpret_cast<char const*>(bytes.data());
    auto const* nul = static_cast<char const*>(std::memchr(begin, 0, bytes.size()));
    // With no NUL, the whole field is the text.
    return { begin, nul ? size_t(nul - begin) : bytes.size() };
}

namespace {

// Bytes of the valid UTF-8 prefix.
size_t valid_prefix(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t n = utf8_sequence_length(text, i);
        if (n == 0)
            break;
        i += n;
    }
    return i;
}

}

std::string_view store_text(std::string_view text, FitArena& arena)
{
    size_t i = valid_prefix(text);
    // Text that is already valid is copied without building a temporary string.
    if (i == text.size())
        return arena.copy(text);
    std::string fixed(text.substr(0, i));
    while (i < text.size()) {
        size_t n = utf8_sequence_length(text, i);
        if (n == 0) {
            fixed += "\xEF\xBF\xBD";
            // Each bad byte is replaced alone and scanning resumes at the next byte.
            ++i;
        } else {
            fixed.append(text.substr(i, n));
            i += n;
        }
    }
    return arena.copy(fixed);
}

}
