#include "parse/csv/text_scan.h"
#include "parse/gpx/gpx_document.h"

#include <chrono>

namespace tl::gpx {

namespace {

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
    int year, month, day, hour, minute, second = 0;
    if (!digits(s, 0, 4, year) || s.size() < 16 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-'
        || !digits(s, 8, 2, day))
        return std::nullopt;
    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ')
        return std::nullopt;
    if (!digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute))
        return std::nullopt;
    size_t at = 16;
    if (at < s.size() && s[at] == ':') {
        if (!digits(s, 17, 2, second))
            return std::nullopt;
        at = 19;
    }
    std::chrono::year_month_day date { std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day)) };
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    int32_t nanos = 0;
    if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
        size_t begin = ++at;
        int32_t scale = 100'000'000;
        while (at < s.size() && text::is_digit(s[at])) {
            nanos += (s[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == begin)
            return std::nullopt;
    }
    int64_t offset = 0;
    if (at < s.size()) {
        char z = s[at];
        if (z == 'Z' || z == 'z') {
            ++at;
        } else if (z == '+' || z == '-') {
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
            offset = (z == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        }
    }
    if (at != s.size())
        return std::nullopt;
    int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return Instant { days * 86'400 + hour * 3'600 + minute * 60 + second - offset, nanos };
}

}
