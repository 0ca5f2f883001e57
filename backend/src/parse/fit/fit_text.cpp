#include "parse/fit/fit_text.h"

#include <cstring>
#include <string>

namespace tl::fit {

std::string_view first_text(std::span<uint8_t const> bytes)
{
    auto const* begin = reinterpret_cast<char const*>(bytes.data());
    auto const* nul = static_cast<char const*>(std::memchr(begin, 0, bytes.size()));
    return { begin, nul ? size_t(nul - begin) : bytes.size() };
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t sequence_length(std::string_view s, size_t i)
{
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t c = byte(i);
    if (c < 0x80)
        return 1;
    size_t n;
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + n > s.size())
        return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return n;
}

}

namespace {

// Bytes of the valid UTF-8 prefix.
size_t valid_prefix(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t n = sequence_length(text, i);
        if (n == 0)
            break;
        i += n;
    }
    return i;
}

}

bool is_valid_utf8(std::string_view text)
{
    return valid_prefix(text) == text.size();
}

std::string_view store_text(std::string_view text, FitArena& arena)
{
    size_t i = valid_prefix(text);
    if (i == text.size())
        return arena.copy(text);
    std::string fixed(text.substr(0, i));
    while (i < text.size()) {
        size_t n = sequence_length(text, i);
        if (n == 0) {
            fixed += "\xEF\xBF\xBD";
            ++i;
        } else {
            fixed.append(text.substr(i, n));
            i += n;
        }
    }
    return arena.copy(fixed);
}

}
