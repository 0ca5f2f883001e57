/*
 * Parses ISO 8601 timestamps into Unix seconds and nanoseconds. It takes a date in extended or
 * basic form, a T, t or space separator, hours and minutes with optional seconds and fraction, and
 * an optional Z or numeric offset, with nothing allowed after. The date is checked with
 * std::chrono and converted through sys_days.
 */
#include "parse/csv/text_scan.h"
#include "parse/gpx/gpx_document.h"

#include <chrono>

namespace tl::gpx {

namespace {

// Reads exactly count digits starting at at; fails when they run past the end or any of them is
// not a digit.
bool digits(std::string_view s, size_t at, size_t count, int& value)
{
    if (at + count > s.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!text::is_digit(s[i]))
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}

std::optional<Instant> parse_gpx_time(std::string_view s)
{
    s = text::trim(s);
    // Extended (2023-05-01T10:00:00) or basic (20230501T100000) form.
    bool basic = s.size() > 8 && text::is_digit(s[4]);
    size_t date_len = basic ? 8 : 10;
    int year, month, day, hour, minute, second = 0;
    bool date_ok = basic ? digits(s, 0, 4, year) && digits(s, 4, 2, month) && digits(s, 6, 2, day)
                         : digits(s, 0, 4, year) && s.size() > 7 && s[4] == '-' && digits(s, 5, 2, month)
            && s[7] == '-' && digits(s, 8, 2, day);
    // The text must reach at least the separator, hour and minute: "2023-05-01T10:00" has 16
    // characters, more than 14.
    if (!date_ok || s.size() <= date_len + 4)
        return std::nullopt;
    char sep = s[date_len];
    if (sep != 'T' && sep != 't' && sep != ' ')
        return std::nullopt;
    size_t at = date_len + 1;
    if (!digits(s, at, 2, hour))
        return std::nullopt;
    at += 2;
    if (!basic && (at >= s.size() || s[at++] != ':'))
        return std::nullopt;
    if (!digits(s, at, 2, minute))
        return std::nullopt;
    at += 2;
    // Seconds are optional; in basic form they need two more characters starting with a digit.
    if (basic ? at + 1 < s.size() && text::is_digit(s[at]) : at < s.size() && s[at] == ':') {
        if (!basic)
            ++at;
        if (!digits(s, at, 2, second))
            return std::nullopt;
        at += 2;
    }
    std::chrono::year_month_day date { std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day)) };
    // Second 60 is accepted and, through the sum below, lands on the next minute.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    int32_t nanos = 0;
    if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
        size_t begin = ++at;
        // Each digit is worth a tenth of the one before. After nine digits scale reaches 0, so any
        // further digits are ignored.
        int32_t scale = 100'000'000;
        while (at < s.size() && text::is_digit(s[at])) {
            nanos += (s[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        // A decimal mark with no digits after it fails.
        if (at == begin)
            return std::nullopt;
    }
    int64_t offset = 0;
    if (at < s.size()) {
        char z = s[at];
        if (z == 'Z' || z == 'z') {
            ++at;
        } else if (z == '+' || z == '-') {
            // Accepts +hh, +hh:mm and +hhmm, and the same with '-'.
            int oh = 0, om = 0;
            if (!digits(s, at + 1, 2, oh))
                return std::nullopt;
            at += 3;
            if (at < s.size() && s[at] == ':')
                ++at;
            if (at < s.size()) {
                if (!digits(s, at, 2, om))
                    return std::nullopt;
                at += 2;
            }
            if (oh > 23 || om > 59)
                return std::nullopt;
            // The offset is subtracted below, so "10:00:00+02:00" gives 08:00:00 UTC.
            offset = (z == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        }
    }
    if (at != s.size())
        return std::nullopt;
    int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return Instant { days * 86'400 + hour * 3'600 + minute * 60 + second - offset, nanos };
}

}
