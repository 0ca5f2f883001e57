/*
 * Turns time cells into seconds. parse_time_cell first tries a plain number, scaled by the column
 * unit and reduced by magnitude to seconds. Next it tries text rewritten by normalise_time_text
 * and read as RFC 3339 for an absolute time, and last h:m:s or m:s clock text on the untouched
 * cell for a relative time. parse_rfc3339 checks the fixed layout, calendar ranges and zone, and
 * counts days with days_from_civil.
 */
#include "parse/csv/csv_cells.h"
#include "parse/csv/text_scan.h"

#include <cmath>

namespace tl::csv {

namespace {

bool all_digits(std::string_view s)
{
    for (char c : s) {
        if (!text::is_digit(c))
            return false;
    }
    return true;
}

// Days since 1970-01-01, counted from years that start in March so the leap day falls last:
// 1970-01-01 gives era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

unsigned days_in_month(int64_t y, unsigned m)
{
    static constexpr unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

bool fixed_digits(std::string_view s, size_t at, size_t count, unsigned& value)
{
    if (at + count > s.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!text::is_digit(s[i]))
            return false;
        value = value * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return true;
}

// The returned view may point into buffer, so it lasts only as long as buffer: "7" gives "07" and
// "" gives "00".
std::string_view pad2(std::string_view s, char (&buffer)[2])
{
    if (s.size() >= 2)
        return s;
    buffer[0] = '0';
    buffer[1] = s.empty() ? '0' : s[0];
    return { buffer, 2 };
}

// Rewrites a cell towards RFC 3339: day-first dates, a space before the
// time, missing seconds, a decimal comma in the seconds, compact offsets and
// a missing zone (UTC).
void normalise_time_text(std::string_view in, std::string& out)
{
    out.assign(in);
    // Only a date with exactly two dots, a four-digit year and a time containing a colon is
    // rewritten: "5.3.2024 9:07:12" becomes "2024-03-05T09:07:12" here and later gains a "Z".
    size_t sep = out.find_first_of(" T");
    if (sep != std::string::npos) {
        std::string_view date(out.data(), sep);
        size_t d1 = date.find('.');
        size_t d2 = d1 == std::string_view::npos ? d1 : date.find('.', d1 + 1);
        if (d2 != std::string_view::npos && date.find('.', d2 + 1) == std::string_view::npos) {
            auto day = date.substr(0, d1);
            auto month = date.substr(d1 + 1, d2 - d1 - 1);
            auto year = date.substr(d2 + 1);
            auto after = std::string_view(out).substr(sep + 1);
            size_t colon = after.find(':');
            if (!day.empty() && !month.empty() && all_digits(day) && all_digits(month) && all_digits(year)
                && year.size() == 4 && day.size() <= 2 && month.size() <= 2 && colon != std::string_view::npos) {
                char db[2], mb[2], hb[2];
                std::string rewritten;
                rewritten.reserve(out.size() + 6);
                rewritten.append(year).append("-").append(pad2(month, mb)).append("-").append(pad2(day, db));
                rewritten.append("T").append(pad2(after.substr(0, colon), hb)).append(":");
                rewritten.append(after.substr(colon + 1));
                out = std::move(rewritten);
            }
        }
    }
    if (out.size() > 10 && out[10] == ' ')
        out[10] = 'T';
    // Length 16 with a colon at index 13 is a date-time without seconds: "2024-03-05T09:07" gains
    // ":00".
    if (out.size() == 16 && out[13] == ':')
        out.append(":00");
    if (out.size() > 19 && out[19] == ',')
        out[19] = '.';
    // Scanning back from the end to index 19 finds only a sign after the seconds, so the date's
    // dashes are never taken for an offset: "+0100" becomes "+01:00" and "-05" becomes "-05:00".
    for (size_t i = out.size(); i-- > 19;) {
        if (out[i] == '+' || out[i] == '-') {
            auto suffix = std::string_view(out).substr(i + 1);
            if (all_digits(suffix)) {
                if (suffix.size() == 2)
                    out.append(":00");
                else if (suffix.size() == 4)
                    out.insert(i + 3, ":");
            }
            break;
        }
    }
    // Text of at least 19 characters with no zone after the seconds is taken as UTC.
    bool zoned = out.ends_with('Z') || out.ends_with('z');
    if (!zoned && out.size() >= 19 && out.find_first_of("+-", 19) == std::string::npos)
        out.push_back('Z');
}

std::optional<double> clock_time(std::string_view s, DecimalMark mark)
{
    // Takes two or three colon-separated parts, each read by parse_number so a decimal comma
    // works: "1:02:03.5" gives 3723.5 and "12:30" gives 750.
    size_t parts = 1;
    for (char c : s)
        parts += c == ':';
    if (parts != 2 && parts != 3)
        return std::nullopt;
    double value = 0;
    size_t start = 0;
    while (true) {
        size_t colon = s.find(':', start);
        auto part = parse_number(s.substr(start, colon == std::string_view::npos ? colon : colon - start), mark);
        if (!part)
            return std::nullopt;
        value = value * 60 + *part;
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

}

std::optional<TimeCell> parse_time_cell(std::string_view cell, DecimalMark mark, double unit_scale, std::string& scratch)
{
    if (auto number = parse_number(cell, mark)) {
        double x = *number * unit_scale;
        // Large numbers are divided down by their magnitude, so 1.7e12 becomes 1.7e9. Anything
        // above 1e8 seconds is then an absolute time, while 125.5 stays relative.
        if (x > 1e17)
            x /= 1e9;
        else if (x > 1e14)
            x /= 1e6;
        else if (x > 1e11)
            x /= 1e3;
        return TimeCell { x > 1e8 ? TimeKind::Absolute : TimeKind::Relative, x };
    }
    auto trimmed = text::trim(cell);
    normalise_time_text(trimmed, scratch);
    if (auto unix = parse_rfc3339(scratch))
        return TimeCell { TimeKind::Absolute, *unix };
    // The clock form is tried on the trimmed cell, not on the normalised text.
    if (auto clock = clock_time(trimmed, mark))
        return TimeCell { TimeKind::Relative, *clock };
    return std::nullopt;
}

std::optional<double> parse_rfc3339(std::string_view s)
{
    unsigned year, month, day, hour, minute, second;
    if (!fixed_digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !fixed_digits(s, 5, 2, month) || s[7] != '-'
        || !fixed_digits(s, 8, 2, day))
        return std::nullopt;
    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ')
        return std::nullopt;
    if (!fixed_digits(s, 11, 2, hour) || s[13] != ':' || !fixed_digits(s, 14, 2, minute) || s[16] != ':'
        || !fixed_digits(s, 17, 2, second))
        return std::nullopt;
    // month is range-checked before days_in_month indexes its table; a second of 60 is accepted.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;
    size_t at = 19;
    double fraction = 0;
    if (at < s.size() && s[at] == '.') {
        ++at;
        size_t begin = at;
        uint64_t digits = 0;
        double divisor = 1;
        while (at < s.size() && text::is_digit(s[at])) {
            // Only the first nine fraction digits count; any later ones are consumed and ignored.
            if (at - begin < 9) {
                digits = digits * 10 + static_cast<uint64_t>(s[at] - '0');
                divisor *= 10;
            }
            ++at;
        }
        if (at == begin)
            return std::nullopt;
        fraction = static_cast<double>(digits) / divisor;
    }
    // A zone is required, so text ending right after the seconds or the fraction is rejected.
    if (at >= s.size())
        return std::nullopt;
    int64_t offset = 0;
    if (s[at] == 'Z' || s[at] == 'z') {
        ++at;
    } else if (s[at] == '+' || s[at] == '-') {
        unsigned oh, om;
        if (!fixed_digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' || !fixed_digits(s, at + 4, 2, om)
            || oh > 23 || om > 59)
            return std::nullopt;
        offset = (s[at] == '-' ? -1 : 1) * static_cast<int64_t>(oh * 3600 + om * 60);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != s.size())
        return std::nullopt;
    // The offset is subtracted, so "T10:00:00+01:00" gives the same instant as "T09:00:00Z" on the
    // same date.
    int64_t seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return static_cast<double>(seconds) + fraction;
}

std::optional<TimeCell> parse_time_cell(std::string_view cell, DecimalMark mark, double unit_scale)
{
    std::string scratch;
    return parse_time_cell(cell, mark, unit_scale, scratch);
}

}
