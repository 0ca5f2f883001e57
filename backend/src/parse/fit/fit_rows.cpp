/*
 * Converts decoded `record` messages into FitRow values and filters them by time. RowBuilder takes
 * messages in file order, tracks the foot-sport flag from `sport` messages, and fills one row per
 * record by matching field names. drop_relative_rows then removes rows timed from power-on when
 * the file also holds absolute times.
 */
#include "parse/fit/fit_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace tl::fit {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; other bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::optional<double> semicircles_to_degrees(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    double v = *value;
    int32_t whole;
    // The value is clamped to the int32 range first, with NaN read as 0; 2^31 semicircles make 180
    // degrees, so 1073741824 gives 90.0.
    if (std::isnan(v))
        whole = 0;
    else if (v >= 2147483647.0)
        whole = std::numeric_limits<int32_t>::max();
    else if (v <= -2147483648.0)
        whole = std::numeric_limits<int32_t>::min();
    else
        whole = int32_t(v);
    return double(whole) * 180.0 / 2147483648.0;
}

std::optional<double> count_value(FitValue const& value)
{
    auto n = numeric_value(value);
    // Negative, infinite or NaN counts and non-numeric values are dropped.
    if (!n || !std::isfinite(*n) || *n < 0)
        return std::nullopt;
    return n;
}

bool sport_message_flag(FitMessage const& message)
{
    auto const* sport = message.field("sport");
    // A message with no sport field counts as not a foot sport.
    return sport && is_foot_sport(*sport);
}

void read_record(FitMessage const& message, FitRow& row)
{
    for (auto const& field : message.fields) {
        std::string_view name = field.name;
        FitValue const& value = field.value;
        // Most fields of a record are none of the ones below.
        switch (name.empty() ? 0 : name[0] | 0x20) {
        case 'a': case 'c': case 'd': case 'e': case 'f': case 'h': case 'p': case 's': case 't':
            break;
        default:
            continue;
        }
        if (name == "timestamp") {
            if (auto seconds = unix_seconds(value))
                row.timestamp = *seconds;
        } else if (name == "position_lat") {
            row.lat = semicircles_to_degrees(numeric_value(value));
        } else if (name == "position_long") {
            row.lon = semicircles_to_degrees(numeric_value(value));
        } else if (name == "altitude") {
            // The enhanced value overwrites, while the plain one fills only a gap, so the enhanced
            // value wins in either field order.
            if (!row.altitude)
                row.altitude = numeric_value(value);
        } else if (name == "enhanced_altitude") {
            row.altitude = numeric_value(value);
        } else if (name == "speed") {
            if (!row.speed)
                row.speed = numeric_value(value);
        } else if (name == "enhanced_speed") {
            row.speed = numeric_value(value);
        } else if (name == "heart_rate") {
            row.heart_rate = numeric_value(value);
        } else if (name == "cadence" || name == "fractional_cadence") {
            auto n = numeric_value(value);
            // The integer and fractional parts add up, for example 85 and 0.5 give 85.5; a
            // non-numeric part clears the cadence.
            row.cadence = n ? std::optional(row.cadence.value_or(0.0) + *n) : std::nullopt;
        } else if (name == "power") {
            row.power = numeric_value(value);
        } else if (equals_ignoring_case(name, "power")) {
            if (!row.power)
                row.power = numeric_value(value);
        } else if (equals_ignoring_case(name, "steps")) {
            row.steps = count_value(value);
        } else if (name == "calories") {
            row.calories = count_value(value);
        } else if (name == "total_cycles") {
            row.total_cycles = count_value(value);
        } else if (name == "temperature") {
            row.temperature = numeric_value(value);
        } else if (name == "distance") {
            row.distance = numeric_value(value);
        }
    }
}

}

bool is_foot_sport(FitValue const& value)
{
    if (auto n = numeric_value(value))
        return *n == 1 || *n == 11 || *n == 17;
    auto text = value.as_text();
    return value.kind == FitValueKind::Text && (text == "running" || text == "walking" || text == "hiking");
}

void RowBuilder::add(FitMessage const& message)
{
    if (message.global == MESG_SPORT) {
        m_foot_sport = sport_message_flag(message);
        // Only the first sport message back-fills the earlier rows; later ones change only rows
        // that follow.
        if (!m_seen_sport) {
            m_seen_sport = true;
            for (auto& row : m_rows)
                row.foot_sport = m_foot_sport;
        }
    } else if (message.global == MESG_RECORD) {
        FitRow& row = m_rows.emplace_back();
        row.foot_sport = m_foot_sport;
        read_record(message, row);
    }
}

std::vector<FitRow> RowBuilder::finish()
{
    // The rows are moved out, so a second call returns what was added since.
    return std::move(m_rows);
}

std::vector<FitRow> build_rows(std::span<FitMessage const> messages)
{
    RowBuilder builder;
    for (auto const& message : messages)
        builder.add(message);
    return builder.finish();
}

bool drop_relative_rows(std::vector<FitRow>& rows)
{
    // A row counts as absolute from FIRST_ABSOLUTE_UNIX on; rows without a time stamp are always
    // kept.
    bool absolute = std::any_of(rows.begin(), rows.end(),
        [](FitRow const& row) { return row.timestamp && *row.timestamp >= FIRST_ABSOLUTE_UNIX; });
    if (absolute)
        std::erase_if(rows, [](FitRow const& row) { return row.timestamp && *row.timestamp < FIRST_ABSOLUTE_UNIX; });
    return absolute;
}

}
