/*
 * Reads numeric cells under either decimal mark. looks_like_decimal tells whether a cell can only
 * be a decimal with the given mark. parse_number converts a cell, rewriting decimal-comma text
 * that has dot thousands groups into dot form before reading it.
 */
#include "parse/csv/csv_cells.h"
#include "parse/csv/text_scan.h"

#include <array>

namespace tl::csv {

bool looks_like_decimal(std::string_view cell, char mark)
{
    auto s = text::trim(cell);
    size_t begin = 0;
    while (begin < s.size() && s[begin] == '-')
        ++begin;
    s.remove_prefix(begin);
    size_t at = s.find(mark);
    if (at == std::string_view::npos || at == 0 || at + 1 == s.size())
        return false;
    // Exactly three digits after the mark may be a thousands group, so "1,250" counts for neither
    // mark.
    if (s.size() - at - 1 == 3)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i != at && !text::is_digit(s[i]))
            return false;
    }
    return true;
}

namespace {

// "1.234.567" or "-1.234": a first group of 1 to 3 digits, then ".ddd" groups.
bool is_dot_grouped(std::string_view s)
{
    if (s.starts_with('-'))
        s.remove_prefix(1);
    size_t first = 0;
    while (first < s.size() && text::is_digit(s[first]))
        ++first;
    if (first < 1 || first > 3 || first == s.size())
        return false;
    size_t i = first;
    while (i < s.size()) {
        if (s[i] != '.' || i + 4 > s.size())
            return false;
        for (size_t k = 1; k <= 3; ++k) {
            if (!text::is_digit(s[i + k]))
                return false;
        }
        i += 4;
    }
    return true;
}

}

std::optional<double> parse_number(std::string_view cell, DecimalMark mark)
{
    auto s = text::trim(cell);
    if (s.empty())
        return std::nullopt;
    if (mark == DecimalMark::Dot)
        return text::read_finite(s);

    // In comma mode, dots before the first comma are dropped only when they form thousands groups:
    // "1.234,5" reads as 1234.5, while "1.5" fails is_dot_grouped and keeps its dot.
    bool drop_dots = false;
    auto integer_part = s.substr(0, s.find(','));
    if (integer_part.find('.') != std::string_view::npos && is_dot_grouped(integer_part))
        drop_dots = true;
    std::array<char, 64> small;
    std::string large;
    char* out = small.data();
    // Text longer than 64 bytes goes to a heap buffer; the rewrite never makes the text longer.
    if (s.size() > small.size()) {
        large.resize(s.size());
        out = large.data();
    }
    size_t n = 0;
    for (char c : s) {
        if (c == '.' && drop_dots)
            continue;
        out[n++] = c == ',' ? '.' : c;
    }
    return text::read_finite(std::string_view(out, n));
}

}
