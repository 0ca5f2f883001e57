/*
 * Small text helpers for the comms files: splitting key=value lines, strict integer and decimal
 * readers, and flattening text so it fits on one line.
 */
#include "resolve/text_fields.h"

#include "parse/csv/text_scan.h"

#include <charconv>
#include <limits>

namespace tl {

std::vector<std::pair<std::string_view, std::string_view>> key_value_lines(std::string_view text)
{
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no trailing LF, so "a=1\nb=2" gives two pairs. The returned views
        // point into the caller's text, which must outlive them.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        auto equals = line.find('=');
        // Only the first "=" splits the line, so "message=a=b" gives the key "message" and the
        // value "a=b".
        if (equals != std::string_view::npos)
            lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return lines;
}

namespace {

template<typename Int>
std::optional<Int> read_integer(std::string_view text)
{
    // Only one leading sign is accepted: once the plus is removed from "+-5", the "-" fails the
    // first-character check.
    bool plus = text.starts_with('+');
    if (plus)
        text.remove_prefix(1);
    // from_chars accepts no "+" and, for unsigned types, no "-", so the sign is vetted here; "-5"
    // read as u32 is refused before parsing.
    bool minus_allowed = !plus && std::numeric_limits<Int>::is_signed;
    if (text.empty() || !(text::is_digit(text[0]) || (minus_allowed && text[0] == '-')))
        return std::nullopt;
    Int value {};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters or an out-of-range value fail the whole read, for example "12x", or
    // "4294967296" read as u32.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}

std::optional<int64_t> read_i64(std::string_view text)
{
    return read_integer<int64_t>(text);
}

std::optional<uint32_t> read_u32(std::string_view text)
{
    return read_integer<uint32_t>(text);
}

std::optional<double> read_f64(std::string_view text)
{
    return text::read_decimal(text);
}

std::string one_line(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        // Characters are replaced one for one, so "a\r\nb" becomes "a  b" with two spaces and the
        // length is unchanged.
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}


}
