#pragma once

// Byte-level text helpers shared by the text readers (CSV, VBOX, GPX). They
// work on the raw bytes: invalid UTF-8 never turns an ASCII byte into
// anything else, so splitting and trimming agree with the lossily decoded
// text without decoding it.

#include "base/utf8.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tl::text {

// Length of the Unicode white-space character starting at `pos`, 0 if none.
inline size_t space_at(std::string_view s, size_t pos)
{
    auto c = static_cast<unsigned char>(s[pos]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return 1;
    if (c < 0xC2)
        return 0;
    size_t left = s.size() - pos;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    if (c == 0xC2 && left >= 2 && (b(1) == 0x85 || b(1) == 0xA0))
        return 2;
    if (left < 3)
        return 0;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80)
        return 3;
    if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF) && b(2) >= 0x80)
        return 3;
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F)
        return 3;
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80)
        return 3;
    return 0;
}

// Length of the Unicode white-space character ending at `end`, 0 if none.
inline size_t space_before(std::string_view s, size_t end)
{
    for (size_t len = 1; len <= 3 && len <= end; ++len) {
        if (space_at(s, end - len) == len)
            return len;
    }
    return 0;
}

inline std::string_view trim(std::string_view s)
{
    size_t begin = 0;
    while (begin < s.size()) {
        size_t n = space_at(s, begin);
        if (!n)
            break;
        begin += n;
    }
    size_t end = s.size();
    while (end > begin) {
        size_t n = space_before(s, end);
        if (!n)
            break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string ascii_lower(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        c = ascii_lower(c);
    return out;
}

inline bool ascii_iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The base library's decoder, under the names the text readers use.
inline size_t utf8_sequence_at(std::string_view s, size_t pos) { return utf8_sequence_length(s, pos); }

// Length of the maximal ill-formed subpart at `pos` (what one U+FFFD replaces).
inline size_t invalid_run_at(std::string_view s, size_t pos) { return utf8_invalid_run_length(s, pos); }

inline bool is_valid_utf8(std::string_view s) { return tl::is_valid_utf8(s); }

// The text with every ill-formed sequence replaced by U+FFFD.
inline std::string utf8_lossy(std::string_view s) { return tl::utf8_lossy(s, Utf8Replacement::PerInvalidRun); }

inline std::string_view strip_bom(std::string_view s)
{
    if (s.starts_with("\xEF\xBB\xBF"))
        s.remove_prefix(3);
    return s;
}

// A decimal floating-point number: optional sign, digits with an optional
// fraction, optional exponent (also "inf"/"nan"); nothing else around it.
inline std::optional<double> read_decimal(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
        if (s.empty() || s[0] == '+' || s[0] == '-')
            return std::nullopt;
    }
    double value = 0;
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (end != s.data() + s.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as (signed) zero or a subnormal.
        std::string copy(s);
        value = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc {}) {
        return std::nullopt;
    }
#else
    for (char c : s) {
        if (!(is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || ascii_lower(c) == 'i'
                || ascii_lower(c) == 'n' || ascii_lower(c) == 'f' || ascii_lower(c) == 't' || ascii_lower(c) == 'y'
                || ascii_lower(c) == 'a'))
            return std::nullopt;
    }
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return std::nullopt;
    std::string copy(s);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
#endif
    return negative ? -value : value;
}

inline std::optional<double> read_finite(std::string_view s)
{
    auto v = read_decimal(s);
    if (v && std::isfinite(*v))
        return v;
    return std::nullopt;
}

// The file name without its last extension; `fallback` when there is no
// file name or it is not valid UTF-8.
inline std::string name_from_path(std::filesystem::path const& path, std::string_view fallback)
{
    auto file = path.filename();
    if (file.empty())
        return std::string(fallback);
    auto stem = file.stem().native();
    if (stem.empty() || !is_valid_utf8(stem))
        return std::string(fallback);
    return stem;
}

}
