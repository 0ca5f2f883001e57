/*
 * Derives activity-level data from decoded FIT messages and patches the per-record rows in place.
 * It doubles cadence and fills steps in foot-sport sessions, fills missing heart rates from HR
 * messages, fills swim distance from pool lengths, and numbers laps from lap start times. It also
 * reports the activity's sport and its session totals for calories and steps. Each apply_ function
 * reads the message list on its own and touches only the rows. apply_foot_sport doubles cadence,
 * so running it twice doubles it twice.
 */
#include "parse/fit/fit_activity.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace tl::fit {

namespace {

// Calls `f` for each message with the given global number, in file order.
template<typename F>
void for_each_message(std::span<FitMessage const> messages, uint16_t global, F&& f)
{
    for (auto const& message : messages)
        if (message.global == global)
            f(message);
}

// Empty when the field is missing or unix_seconds yields nothing.
std::optional<int64_t> timestamp_field(FitMessage const& message, std::string_view name)
{
    auto const* value = message.field(name);
    return value ? unix_seconds(*value) : std::nullopt;
}

std::optional<double> number_field(FitMessage const& message, std::string_view name)
{
    auto const* value = message.field(name);
    return value ? numeric_value(*value) : std::nullopt;
}

bool foot_sport_field(FitMessage const& message)
{
    auto const* sport = message.field("sport");
    return sport && is_foot_sport(*sport);
}

// For each row with a time stamp, the first span in file order that holds
// it. One sweep over the rows in time order with the spans begun so far in a
// heap by file order, so that a file of many sessions stays linear.
std::vector<std::optional<size_t>> first_span_holding(std::vector<FitRow> const& rows, std::vector<SessionSpan> const& spans)
{
    // Rows without a time stamp, or outside every span, stay empty.
    std::vector<std::optional<size_t>> holding(rows.size());
    if (spans.empty())
        return holding;
    std::vector<size_t> by_time;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].timestamp)
            by_time.push_back(i);
    std::stable_sort(by_time.begin(), by_time.end(), [&](size_t a, size_t b) { return *rows[a].timestamp < *rows[b].timestamp; });
    std::vector<size_t> by_start(spans.size());
    for (size_t k = 0; k < spans.size(); ++k)
        by_start[k] = k;
    std::stable_sort(by_start.begin(), by_start.end(), [&](size_t a, size_t b) { return spans[a].start < spans[b].start; });
    // A min-heap of span indices, so its top is the earliest span in file order among those begun.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> begun;
    size_t next = 0;
    for (size_t i : by_time) {
        int64_t ts = *rows[i].timestamp;
        for (; next < by_start.size() && spans[by_start[next]].start <= ts; ++next)
            begun.push(by_start[next]);
        // A span that ended before this time has ended for every later one.
        while (!begun.empty() && spans[begun.top()].end < ts)
            begun.pop();
        // Ended spans below the top are left in place; any of them has a larger index than the
        // top, so it cannot be the answer. Example: spans 0=[10,20] and 1=[5,30]: ts=15 gives 0,
        // and ts=25 pops 0 and gives 1.
        if (!begun.empty())
            holding[i] = begun.top();
    }
    return holding;
}

}

// Non-numeric array items are skipped; a null value gives an empty list.
std::vector<double> numbers_of(FitValue const* value)
{
    std::vector<double> out;
    if (!value)
        return out;
    if (value->kind == FitValueKind::Array) {
        for (auto const& item : value->as_array())
            if (auto n = numeric_value(item))
                out.push_back(*n);
    } else if (auto n = numeric_value(*value)) {
        out.push_back(*n);
    }
    return out;
}

// Sessions lacking a start or end time are dropped, so indices into the result do not match
// session message order.
std::vector<SessionSpan> session_spans(std::span<FitMessage const> messages)
{
    std::vector<SessionSpan> spans;
    for_each_message(messages, MESG_SESSION, [&](FitMessage const& session) {
        auto start = timestamp_field(session, "start_time");
        auto end = timestamp_field(session, "timestamp");
        if (start && end)
            spans.push_back({ *start, *end, foot_sport_field(session) });
    });
    return spans;
}

void apply_foot_sport(std::vector<FitRow>& rows, std::span<FitMessage const> messages)
{
    auto spans = session_spans(messages);
    auto holding = first_span_holding(rows, spans);
    for (size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        // The holding session's sport overrides the row's own flag; rows outside every session
        // keep their own.
        bool foot = holding[i] ? spans[*holding[i]].foot_sport : row.foot_sport;
        if (!foot)
            continue;
        if (row.cadence)
            *row.cadence *= 2;
        // Recorded steps are kept; only rows without them take twice the cycle count.
        if (!row.steps && row.total_cycles)
            row.steps = 2 * *row.total_cycles;
    }
}

void apply_heart_rate_messages(std::vector<FitRow>& rows, std::span<FitMessage const> messages)
{
    struct Reading {
        double time;
        double bpm;
    };
    std::vector<Reading> readings;
    // Packed 12-bit times carry only the low bits of this counter, and it also carries across
    // messages.
    uint32_t r = 0; // running event count in 1/1024 s
    std::optional<double> anchor;

    for_each_message(messages, MESG_HR, [&](FitMessage const& hr) {
        std::vector<double> times;
        auto packed = numbers_of(hr.field("event_timestamp_12"));
        if (!packed.empty()) {
            // At most 12 bytes are read, which hold 8 twelve-bit times (2n/3).
            size_t n = std::min<size_t>(packed.size(), 12);
            uint8_t bytes[12] = {};
            for (size_t i = 0; i < n; ++i)
                bytes[i] = uint8_t(int64_t(packed[i]) & 0xFF);
            for (size_t k = 0; k < 2 * n / 3; ++k) {
                size_t bit = 12 * k;
                // Each time starts at bit 12k, little-endian across two bytes; the byte after the
                // last one is never read. Example: k=1 reads bytes 1 and 2, shifted right by 4.
                uint32_t pair = bytes[bit / 8] | (bit / 8 + 1 < 12 ? uint32_t(bytes[bit / 8 + 1]) << 8 : 0);
                uint32_t v = (pair >> (bit % 8)) & 0xFFF;
                // Adds the forward difference modulo 4096, so the counter survives the 12-bit
                // wrap. Example: r=4090 and v=5 give 4101.
                r = r + ((v - r) & 0xFFF);
                times.push_back(r / 1024.0);
            }
        } else {
            times = numbers_of(hr.field("event_timestamp"));
        }
        if (!times.empty()) {
            // The counter resyncs to the message's last time, rounded to 1/1024 s; NaN or negative
            // times reset it to 0 and values past uint32 saturate. This keeps packed and plain
            // messages in step.
            double scaled = std::round(times.back() * 1024.0);
            r = scaled <= 0 || std::isnan(scaled) ? 0 : scaled >= 4294967295.0 ? 4294967295u : uint32_t(scaled);
        }
        if (!anchor) {
            auto ts = timestamp_field(hr, "timestamp");
            if (!ts || times.empty())
                return;
            // Fixed once, from the first message with both a timestamp and times; messages before
            // it are dropped. The anchor turns counter seconds into unix seconds.
            anchor = double(*ts) - times.front();
        }
        auto bpm = numbers_of(hr.field("filtered_bpm"));
        // Times and bpm values pair by position, up to the shorter list.
        for (size_t i = 0; i < std::min(times.size(), bpm.size()); ++i)
            readings.push_back({ *anchor + times[i], bpm[i] });
    });
    if (readings.empty())
        return;
    std::stable_sort(readings.begin(), readings.end(), [](Reading const& a, Reading const& b) { return a.time < b.time; });

    for (auto& row : rows) {
        if (row.heart_rate || !row.timestamp)
            continue;
        double ts = double(*row.timestamp);
        // The last reading at or before the row's time.
        auto after = std::upper_bound(readings.begin(), readings.end(), ts, [](double t, Reading const& r) { return t < r.time; });
        if (after == readings.begin())
            continue;
        auto const& reading = *(after - 1);
        // A reading applies for up to 5 s after it; rows that already have a heart rate are left
        // as they are.
        if (ts - reading.time <= 5.0)
            row.heart_rate = reading.bpm;
    }
}

std::vector<LengthSpan> length_spans(std::span<FitMessage const> messages)
{
    std::optional<double> pool_length;
    // The first session that has a pool length sets it for every length.
    for_each_message(messages, MESG_SESSION, [&](FitMessage const& session) {
        if (!pool_length)
            pool_length = number_field(session, "pool_length");
    });
    std::vector<LengthSpan> spans;
    for_each_message(messages, MESG_LENGTH, [&](FitMessage const& length) {
        auto start = timestamp_field(length, "start_time");
        auto end = timestamp_field(length, "timestamp");
        if (!start || !end)
            return;
        double distance;
        auto const* type = length.field("length_type");
        // Idle lengths, given as text "idle" or as the number 0, add no distance.
        bool idle = type && ((type->kind == FitValueKind::Text && type->as_text() == "idle") || numeric_value(*type) == 0.0);
        if (idle) {
            distance = 0;
        } else if (pool_length) {
            distance = *pool_length;
        } else {
            auto speed = number_field(length, "avg_speed");
            auto elapsed = number_field(length, "total_elapsed_time");
            // Without a pool length the distance is average speed times elapsed time, or 0 when
            // either is missing.
            distance = speed && elapsed ? *speed * *elapsed : 0;
        }
        spans.push_back({ double(*start), double(*end), distance });
    });
    return spans;
}

void apply_pool_distance(std::vector<FitRow>& rows, std::span<FitMessage const> messages)
{
    auto spans = length_spans(messages);
    if (spans.empty())
        return;
    double max_end = spans.front().end;
    for (auto const& s : spans)
        max_end = std::max(max_end, s.end);
    // When any row records its own distance, rows after the last length ends are left unfilled.
    bool some_own = std::any_of(rows.begin(), rows.end(), [](FitRow const& row) { return row.distance.has_value(); });
    // Sums the lengths already finished plus a linear share of the one in progress. Example: a 25
    // m length over [100,130] adds 12.5 at ts=115.
    auto swum_by = [&](double ts) {
        double sum = 0;
        for (auto const& s : spans) {
            if (ts >= s.end)
                sum += s.distance;
            else if (s.start < ts && ts < s.end)
                sum += s.distance * (ts - s.start) / (s.end - s.start);
        }
        return sum;
    };
    // A recorded distance anchors the rows after it: they add what was swum
    // since, not every length from the start again.
    double offset = 0;
    double swum_at_last_time = 0;
    for (auto& row : rows) {
        std::optional<double> swum;
        if (row.timestamp) {
            swum = swum_by(double(*row.timestamp));
            swum_at_last_time = *swum;
        }
        if (row.distance) {
            // Example: 500 recorded where 450 was swum gives offset 50, so a later row at 475 swum
            // gets 525. A row without a time stamp uses the last timed row's total.
            offset = *row.distance - swum.value_or(swum_at_last_time);
            continue;
        }
        if (!swum)
            continue;
        if (some_own && double(*row.timestamp) > max_end)
            continue;
        row.distance = offset + *swum;
    }
}

std::vector<LapStart> lap_starts(std::span<FitMessage const> messages)
{
    bool any_distance = false;
    for_each_message(messages, MESG_LAP, [&](FitMessage const& lap) {
        auto d = number_field(lap, "total_distance");
        // Whether any lap has a positive distance; only then can a zero-distance lap count as
        // empty.
        any_distance |= d && *d > 0;
    });
    std::vector<LapStart> starts;
    for_each_message(messages, MESG_LAP, [&](FitMessage const& lap) {
        auto start = timestamp_field(lap, "start_time");
        if (!start)
            return;
        auto d = number_field(lap, "total_distance");
        starts.push_back({ *start, any_distance && d && *d == 0 });
    });
    std::stable_sort(starts.begin(), starts.end(), [](LapStart const& a, LapStart const& b) {
        // At equal starts non-empty laps sort first, so the empty one is the last lap starting at
        // or before that time.
        return a.start != b.start ? a.start < b.start : (!a.empty && b.empty);
    });
    return starts;
}

void apply_lap_indexes(std::vector<FitRow>& rows, std::span<FitMessage const> messages)
{
    auto starts = lap_starts(messages);
    if (starts.empty())
        return;
    // Entry c counts the non-empty laps among the first c starts.
    std::vector<uint32_t> non_empty_before(starts.size() + 1, 0);
    for (size_t i = 0; i < starts.size(); ++i)
        non_empty_before[i + 1] = non_empty_before[i] + (starts[i].empty ? 0 : 1);
    for (auto& row : rows) {
        if (!row.timestamp)
            continue;
        int64_t ts = *row.timestamp;
        size_t c = size_t(std::upper_bound(starts.begin(), starts.end(), ts, [](int64_t t, LapStart const& s) { return t < s.start; }) - starts.begin());
        // Rows before the first lap or inside an empty lap get 0; others get the number of
        // non-empty laps begun so far. Example: starts 0 (non-empty), 60 (empty) and 70
        // (non-empty) give ts=10 → 1, ts=65 → 0 and ts=80 → 2.
        row.lap_index = c == 0 || starts[c - 1].empty ? 0 : non_empty_before[c];
    }
}

std::vector<std::string> sport_names(std::span<FitMessage const> messages)
{
    std::vector<std::string> names;
    auto take = [&](FitMessage const& message) {
        auto const* sport = message.field("sport");
        // Only text sports count, and "transition" is left out.
        if (sport && sport->kind == FitValueKind::Text && sport->as_text() != "transition")
            names.emplace_back(sport->as_text());
    };
    for_each_message(messages, MESG_SESSION, take);
    for_each_message(messages, MESG_SPORT, take);
    // Sorted so that unique removes every duplicate.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<std::string> activity_sport(std::span<FitMessage const> messages)
{
    auto names = sport_names(messages);
    if (names.empty())
        return std::nullopt;
    if (names.size() == 1)
        return names.front();
    // Several distinct sports are reported as one "multisport" name.
    return "multisport";
}

std::optional<double> session_total(FitMessage const& session, std::string_view key)
{
    std::optional<double> value;
    if (key == "calories") {
        value = number_field(session, "total_calories");
    } else if (key == "steps") {
        if (!foot_sport_field(session))
            return std::nullopt;
        // Strides are preferred over cycles. A strides field that is not numeric gives no value
        // rather than falling back to cycles.
        auto const* strides = session.field("total_strides");
        auto const* source = strides ? strides : session.field("total_cycles");
        if (!source)
            return std::nullopt;
        auto n = numeric_value(*source);
        if (!n)
            return std::nullopt;
        value = 2 * *n;
    }
    // Keys other than calories and steps, as well as non-finite or negative values, give no total.
    if (!value || !std::isfinite(*value) || *value < 0)
        return std::nullopt;
    return value;
}

SortedValues activity_totals(std::span<FitMessage const> messages)
{
    SortedValues totals;
    for (std::string_view key : { "calories", "steps" }) {
        double sum = -0.0;
        size_t sessions = 0;
        bool complete = true;
        for_each_message(messages, MESG_SESSION, [&](FitMessage const& session) {
            ++sessions;
            auto value = session_total(session, key);
            if (!value)
                complete = false;
            else
                sum += *value;
        });
        // A total is set only when at least one session exists, every session gave a value, and
        // the sum did not overflow.
        if (sessions > 0 && complete && std::isfinite(sum))
            totals.set(key, sum);
    }
    return totals;
}

}
