/*
 * Turns the GPSU text time of a GPMF stream into Unix seconds. parse_gpsu first requires the whole
 * record to be valid UTF-8, then strips NUL padding and white space from both ends. It reads five
 * two-digit fields (year after 2000, month, day, hour, minute) and a decimal seconds field, and
 * converts them with gpsu_to_unix. Each helper returns nothing on bad input, so any malformed part
 * makes the whole time unusable.
 */
#include "parse/gpmf/gpmf_payload.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

namespace tl {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t utf8_sequence(std::string_view s, size_t i, uint32_t& code_point)
{
    // Precondition: i < s.size(). Overlong forms, values above 0x10FFFF and surrogates are
    // refused. For example, bytes C0 80 decode to 0, which is below the two-byte minimum of 0x80,
    // so the result is 0.
    auto const byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t const lead = byte(i);
    size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused instead of being read past the end.
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code_point = (code_point << 6) | (byte(i + k) & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return 0;
    return length;
}

bool is_unicode_space(uint32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_boundary(std::string_view s, size_t i)
{
    // Positions at or past the end count as boundaries, so a field that ends at the end of the
    // text passes.
    return i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80;
}

// Trims white space from both ends of valid UTF-8 text.
std::string_view trim_space(std::string_view s)
{
    size_t begin = 0;
    while (begin < s.size()) {
        uint32_t c;
        size_t n = utf8_sequence(s, begin, c);
        if (!is_unicode_space(c))
            break;
        begin += n;
    }
    size_t end = s.size();
    while (end > begin) {
        size_t start = end - 1;
        // Steps back over continuation bytes to the lead byte of the last character.
        while (start > begin && !is_boundary(s, start))
            --start;
        uint32_t c;
        utf8_sequence(s, start, c);
        if (!is_unicode_space(c))
            break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<int64_t> parse_integer(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        negative = s[0] == '-', i = 1;
    if (i == s.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i]))
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

// A plain decimal number: sign, digits with an optional fraction, optional
// exponent. Infinities and NaN are refused here, since only finite seconds count.
std::optional<double> parse_decimal(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && is_digit(s[i]))
        ++i, ++digits;
    // Digits before and after the point are counted together, so "5." and ".5" pass but "." does
    // not.
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return std::nullopt;
    }
    // Because the whole grammar is checked first, the stream only ever sees a well-formed number
    // with no trailing text.
    if (i != s.size())
        return std::nullopt;

    std::istringstream in { std::string(s[0] == '+' ? s.substr(1) : s) };
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // An exponent such as 1e999 overflows, and the result is refused here.
    if (in.fail() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}

double gpsu_to_unix(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, double seconds)
{
    // Counting years from March puts the leap day last, so day_of_year needs no leap test. Trace
    // 1970-01-01: y = 1969, era = 4, year_of_era = 369, shifted_month = 10, day_of_year = 306,
    // day_of_era = 135080, and days = 584388 + 135080 - 719468 = 0.
    int64_t const y = month <= 2 ? year - 1 : year;
    int64_t const era = (y >= 0 ? y : y - 399) / 400;
    int64_t const year_of_era = y - era * 400;
    int64_t const shifted_month = month > 2 ? month - 3 : month + 9;
    int64_t const day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    int64_t const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    int64_t const days = era * 146097 + day_of_era - 719468;
    return double(days) * 86400.0 + double(hour * 3600 + minute * 60) + seconds;
}

std::optional<double> parse_gpsu(Bytes data)
{
    std::string_view text(reinterpret_cast<char const*>(data.data()), data.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t c;
        size_t n = utf8_sequence(text, i, c);
        if (n == 0)
            return std::nullopt;
        i += n;
    }
    size_t const first = text.find_first_not_of('\0');
    // NUL padding is removed from both ends before white space is trimmed. All-NUL text becomes
    // empty and then fails the length test.
    text = first == std::string_view::npos ? std::string_view {} : text.substr(first, text.find_last_not_of('\0') - first + 1);
    text = trim_space(text);
    // Twelve bytes cover YYMMDDhhmmss, and the seconds part may also carry a fraction.
    if (text.size() < 12)
        return std::nullopt;

    int64_t fields[5];
    for (size_t k = 0; k < 5; ++k) {
        // Both ends of each two-byte field must fall on character boundaries, so no field splits a
        // multi-byte character.
        if (!is_boundary(text, k * 2) || !is_boundary(text, k * 2 + 2))
            return std::nullopt;
        auto value = parse_integer(text.substr(k * 2, 2));
        if (!value)
            return std::nullopt;
        fields[k] = *value;
    }
    auto seconds = parse_decimal(text.substr(10));
    if (!seconds)
        return std::nullopt;
    // Example "160616153712.000": year 2016, month 6, day 16, 15:37 and 12.000 s.
    return gpsu_to_unix(2000 + fields[0], fields[1], fields[2], fields[3], fields[4], *seconds);
}

}
