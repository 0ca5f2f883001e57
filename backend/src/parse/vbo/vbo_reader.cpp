/*
 * Reads a VBOX text file into a Track. parse_vbo scans the lines once, routing each by the current
 * [section] into column names, header names, data lines or the first lap-timing Start line, and
 * takes the date from a "File created on" line. The columns are then mapped, and
 * columns_matching_rows replaces them when the names line holds more tokens than the rows. Each
 * data row with exactly the column count and a readable time becomes a Sample. Times are HHMMSS.ss
 * of the day, carried across midnight and offset by the file date when there is one; the start
 * line becomes a gate before rows_to_samples finishes the track.
 */
#include "parse/csv/columns.h"
#include "parse/csv/rows_to_samples.h"
#include "parse/csv/text_scan.h"
#include "parse/readers.h"
#include "parse/vbo/vbo_gate.h"
#include "parse/vbo/vbo_names.h"

#include <chrono>
#include <cmath>

namespace tl {

namespace {

struct VboColumn {
    bool time = false;
    std::optional<ColumnMapping> mapping; // none and not time: ignored
};

// Splits at runs of Unicode white space.
template<typename F>
void for_each_token(std::string_view line, F&& f)
{
    size_t i = 0;
    while (i < line.size()) {
        size_t n;
        while (i < line.size() && (n = text::space_at(line, i)))
            i += n;
        // Leading or trailing white space yields no empty token.
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && !text::space_at(line, i))
            ++i;
        // The callback returns false to stop early; the rest of the line is then not scanned.
        if (!f(line.substr(start, i - start)))
            return;
    }
}

std::optional<int64_t> decimal_integer(std::string_view s, bool allow_sign)
{
    bool negative = false;
    if (allow_sign && !s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Allowing at most 18 digits keeps v below 10^18, inside int64_t, so the loop cannot overflow.
    if (s.empty() || s.size() > 18)
        return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (!text::is_digit(c))
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// A token day/month/year as Unix seconds of that day's midnight (UTC).
std::optional<double> date_token(std::string_view token)
{
    size_t a = token.find('/');
    if (a == std::string_view::npos)
        return std::nullopt;
    size_t b = token.find('/', a + 1);
    if (b == std::string_view::npos || token.find('/', b + 1) != std::string_view::npos)
        return std::nullopt;
    auto day = decimal_integer(token.substr(0, a), false);
    auto month = decimal_integer(token.substr(a + 1, b - a - 1), false);
    auto year = decimal_integer(token.substr(b + 1), true);
    // The range checks before the casts keep the values within what std::chrono::year, month and
    // day hold; date.ok() then rejects impossible days such as 31/2/2020.
    if (!day || !month || !year || *day > 31 || *month > 12 || *year < -32767 || *year > 32767)
        return std::nullopt;
    std::chrono::year_month_day date { std::chrono::year(static_cast<int>(*year)),
        std::chrono::month(static_cast<unsigned>(*month)), std::chrono::day(static_cast<unsigned>(*day)) };
    if (!date.ok())
        return std::nullopt;
    // E.g. 2/1/1970 is one day after the epoch, giving 1 × 86'400 = 86'400.
    return static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count()) * 86'400;
}

std::optional<VboColumn> vbo_column(std::string_view name)
{
    if (name == "time")
        return VboColumn { true, {} };
    if (name == "lat")
        return VboColumn { false, ColumnMapping { { ChannelKind::Lat }, 1.0 / 60 } };
    if (name == "lon" || name == "lng" || name == "long")
        return VboColumn { false, ColumnMapping { { ChannelKind::Lon }, -1.0 / 60 } };
    if (name == "velocity")
        return VboColumn { false, ColumnMapping { { ChannelKind::Speed }, 1 / 3.6 } };
    TableColumn column { std::string(name), {} };
    // Any other name goes through the shared column vocabulary on its own, so duplicates across
    // columns are settled in map_vbo_columns, not here.
    auto mapped = map_columns(std::span(&column, 1));
    return VboColumn { false, std::move(mapped[0]) };
}

struct Columns {
    std::vector<VboColumn> columns;
    bool has_time = false;
};

Columns map_vbo_columns(std::span<std::string const> names)
{
    Columns out;
    out.columns.reserve(names.size());
    TakenSlots taken;
    for (auto const& name : names) {
        auto column = *vbo_column(name);
        if (column.time)
            out.has_time = true;
        else if (column.mapping && !taken.take(column.mapping->channel))
            column.mapping.reset();
        out.columns.push_back(std::move(column));
    }
    return out;
}

size_t token_count(std::string_view line, size_t limit)
{
    size_t count = 0;
    // Counting stops one past the limit, so the result is at most limit + 1, and every row longer
    // than the names lands in the last slot.
    for_each_token(line, [&](std::string_view) { return ++count <= limit; });
    return count;
}

// When no row has as many tokens as the column-names section, the column
// list that does match the rows: the cut names rejoined, else the [header]
// section's names; none when neither matches or neither has a time column.
std::optional<Columns> columns_matching_rows(std::span<std::string const> names,
    std::span<std::string const> header_names, std::span<std::string_view const> data_lines)
{
    // Token counts of the rows; every count above the names' shares the last slot.
    std::vector<bool> counts(names.size() + 2);
    for (auto line : data_lines)
        counts[token_count(line, names.size())] = true;
    // If any row has as many tokens as the names, the names line is fine. Without [header] names
    // there is nothing to rebuild from.
    if (counts[names.size()] || header_names.empty())
        return std::nullopt;
    auto rejoined = vbo::rejoin_cut_names(names, header_names);
    std::vector<std::string> from_header;
    from_header.reserve(header_names.size());
    for (auto const& name : header_names)
        from_header.push_back(vbo::header_line_as_column(name));
    for (auto const* candidate : { &rejoined, &from_header }) {
        // A candidate must be shorter than the names and match the token count of at least one
        // row; the rejoined names are tried before the header names. E.g. names "time lat long
        // battery vo" (5 tokens) with rows of 4 tokens: the rejoined list has 4 names and is taken
        // if it still has a time column.
        if (candidate->size() >= names.size() || !counts[candidate->size()])
            continue;
        auto columns = map_vbo_columns(*candidate);
        if (columns.has_time)
            return columns;
    }
    return std::nullopt;
}

double time_of_day(double v)
{
    // E.g. 123456.78 gives hh 12, mm 34 and ss 56.78, so 45'296.78 seconds.
    double hh = std::floor(v / 10'000);
    double mm = std::floor((v - hh * 10'000) / 100);
    double ss = v - hh * 10'000 - mm * 100;
    return ss + mm * 60 + hh * 3'600;
}

}

ParseResult<Track> parse_vbo(std::filesystem::path const& path, std::string_view bytes)
{
    auto text_view = text::strip_bom(bytes);
    std::optional<std::string> section;
    // Unix seconds of the file's date at 00:00 UTC, when it has one.
    double date_base = 0;
    bool dated = false;
    std::vector<std::string> names;
    std::vector<std::string> header_names;
    std::vector<std::string_view> data_lines;
    std::optional<StartLine> start_line;

    size_t pos = 0;
    while (pos < text_view.size()) {
        size_t end = text_view.find('\n', pos);
        if (end == std::string_view::npos)
            end = text_view.size();
        auto line = text::trim(text_view.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        if (line.size() >= 15 && line.starts_with("File created on")) {
            // Each such line starts undated; the first token that reads as a date wins and stops
            // the scan.
            dated = false;
            for_each_token(line, [&](std::string_view token) {
                if (auto date = date_token(token)) {
                    date_base = *date;
                    dated = true;
                }
                return !dated;
            });
            continue;
        }
        // A whole line in brackets names a section, compared lower-cased; lines before the first
        // section are skipped.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = text::ascii_lower(line.substr(1, line.size() - 2));
            continue;
        }
        if (!section)
            continue;
        if (*section == "data") {
            data_lines.push_back(line);
        } else if (*section == "column names") {
            for_each_token(line, [&](std::string_view token) {
                names.push_back(text::ascii_lower(text::utf8_lossy(token)));
                return true;
            });
        } else if (*section == "header") {
            header_names.push_back(text::ascii_lower(text::utf8_lossy(line)));
        } else if (*section == "laptiming" && !start_line && line.starts_with("Start")) {
            std::vector<double> numbers;
            bool first = true;
            for_each_token(line, [&](std::string_view token) {
                if (first) {
                    first = false;
                    return true;
                }
                auto v = text::read_finite(token);
                if (!v)
                    return false;
                numbers.push_back(*v);
                return numbers.size() < 4;
            });
            if (numbers.size() >= 4)
                start_line = StartLine { numbers[0], numbers[1], numbers[2], numbers[3] };
        }
    }

    if (names.empty())
        return std::unexpected(ParseError::parse("vbo", "no [column names]"));

    auto mapped = map_vbo_columns(names);
    // The time check uses the names as written, before any rejoined or header list replaces them.
    if (!mapped.has_time)
        return std::unexpected(ParseError::parse("vbo", "no time column"));
    if (auto matching = columns_matching_rows(names, header_names, data_lines))
        mapped = std::move(*matching);
    auto const& columns = mapped.columns;

    std::vector<std::optional<ColumnMapping>> mappings;
    for (auto const& column : columns)
        mappings.push_back(column.mapping);
    auto order = storing_order(mappings);
    std::vector<std::pair<size_t, double>> values;
    std::vector<size_t> time_columns;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].time)
            time_columns.push_back(c);
    }

    std::vector<Sample> rows;
    rows.reserve(data_lines.size());
    std::vector<std::string_view> tokens;
    tokens.reserve(columns.size() + 1);
    double day_offset = 0;
    double base = dated ? date_base : 0.0;
    std::optional<double> previous;
    for (auto line : data_lines) {
        tokens.clear();
        for_each_token(line, [&](std::string_view token) {
            tokens.push_back(token);
            // Collecting one token past the column count lets the size check below reject rows
            // that are too long as well as too short.
            return tokens.size() <= columns.size();
        });
        if (tokens.size() != columns.size())
            continue;
        Sample row;
        GyroAxes gyro;
        std::optional<double> time;
        for (size_t c : time_columns) {
            // When several time columns are readable, the last one wins.
            if (auto v = text::read_finite(tokens[c]))
                time = time_of_day(*v);
        }
        if (!time)
            continue;
        store_row(row, gyro, mappings, order, values, [&](size_t c) { return text::read_finite(tokens[c]); });
        finish_gyro(row, gyro);
        // A time more than 12 hours before the previous one is taken as a wrap past midnight. E.g.
        // previous 86'390 (23:59:50) then 5: since 5 + 43'200 < 86'390, a day is added.
        if (previous && *time + 43'200 < *previous)
            day_offset += 86'400;
        previous = *time;
        row.t = *time + day_offset + base;
        rows.push_back(std::move(row));
    }

    std::optional<Gate> gate;
    if (start_line)
        gate = start_line_gate(*start_line, rows);

    // The time base is absolute only when a date was found; otherwise the times stay seconds of
    // the day.
    return rows_to_samples(path, TrackSource::Vbo, std::move(rows),
        dated ? TimeBase::Absolute : TimeBase::Relative, SpeedUnit::AsMapped, gate);
}

}
