/*
 * Reads a CSV telemetry log into a Track. parse_csv strips a byte-order mark, splits the lines,
 * picks the dialect from the first line, finds the header row, votes on the decimal mark and reads
 * lap beacon markers from lines above the header. It then skips a repeated header and a units row.
 * Each data row yields a Sample with a continuous time and mapped channel values, lap indices come
 * from the markers, and rows_to_samples builds the result.
 */
#include "parse/csv/csv_cells.h"
#include "parse/csv/rows_to_samples.h"
#include "parse/csv/text_scan.h"
#include "parse/readers.h"

#include <algorithm>
#include <cmath>

namespace tl {

using namespace csv;

namespace {

TrackSource dialect_of(std::string_view first_line)
{
    // Older loggers spell their marker "AIM CSV".
    if (first_line.find("AiM CSV") != std::string_view::npos || first_line.find("AIM CSV") != std::string_view::npos)
        return TrackSource::Aim;
    if (first_line.find("RaceBox") != std::string_view::npos)
        return TrackSource::RaceBox;
    if (first_line.find("RaceChrono") != std::string_view::npos)
        return TrackSource::RaceChrono;
    return TrackSource::Csv;
}

constexpr size_t DECIMAL_VOTE_LINES = 200;
// Row times summed from restarting lap clocks carry rounding noise.
constexpr double MARKER_TOLERANCE = 0.000001;

// Cells such as "48.137" or "1,250" say nothing about the mark on their own:
// three digits after it may be a fraction or a thousands group.
bool three_after_mark(std::string_view cell, char mark)
{
    auto s = text::trim(cell);
    while (s.starts_with('-'))
        s.remove_prefix(1);
    size_t at = s.find(mark);
    if (at == std::string_view::npos || at == 0 || s.size() - at - 1 != 3)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i != at && !text::is_digit(s[i]))
            return false;
    }
    return true;
}

// Counts cells over at most 200 lines after the header that can only be decimals with a comma or
// with a dot. Ties fall to cells with three digits after the mark, then to the delimiter, where a
// semicolon means comma. For example "12,5" votes comma, while "48.137" only breaks a tie towards
// dot.
DecimalMark vote_decimal_mark(std::vector<std::string_view> const& lines, size_t header, char delimiter)
{
    size_t comma = 0, dot = 0, comma_grouped = 0, dot_grouped = 0;
    std::vector<std::string_view> cells;
    std::string scratch;
    size_t end = std::min(lines.size(), header + 1 + DECIMAL_VOTE_LINES);
    for (size_t i = header + 1; i < end; ++i) {
        split_csv_line(lines[i], delimiter, cells, scratch);
        for (auto cell : cells) {
            comma += looks_like_decimal(cell, ',');
            dot += looks_like_decimal(cell, '.');
            comma_grouped += three_after_mark(cell, ',');
            dot_grouped += three_after_mark(cell, '.');
        }
    }
    if (comma != dot)
        return comma > dot ? DecimalMark::Comma : DecimalMark::Dot;
    // Without a deciding cell, numbers with exactly three digits after a dot
    // are decimals, not thousands groups.
    if (comma_grouped != dot_grouped)
        return comma_grouped > dot_grouped ? DecimalMark::Comma : DecimalMark::Dot;
    return delimiter == ';' ? DecimalMark::Comma : DecimalMark::Dot;
}

// Only lines above the header are searched, and only the first whose first cell reads "beacon
// markers" is used; a cell that does not parse whole is split further.
std::vector<double> beacon_markers(std::vector<std::string_view> const& lines, HeaderRow const& header, DecimalMark mark)
{
    std::vector<std::string_view> cells;
    std::string scratch;
    for (size_t i = 0; i < header.line; ++i) {
        split_csv_line(lines[i], header.delimiter, cells, scratch);
        if (!text::ascii_iequals(text::trim(cells[0]), "beacon markers"))
            continue;
        std::vector<double> markers;
        for (size_t c = 1; c < cells.size(); ++c) {
            if (auto v = parse_number(cells[c], mark)) {
                markers.push_back(*v);
                continue;
            }
            // Some loggers write every marker into one quoted cell.
            std::string_view separators = mark == DecimalMark::Dot ? ",; \t" : "; \t";
            auto cell = cells[c];
            size_t start = 0;
            while (start <= cell.size()) {
                size_t stop = cell.find_first_of(separators, start);
                auto piece = cell.substr(start, stop == std::string_view::npos ? stop : stop - start);
                if (auto v = parse_number(piece, mark))
                    markers.push_back(*v);
                if (stop == std::string_view::npos)
                    break;
                start = stop + 1;
            }
        }
        return markers;
    }
    return {};
}

// Scale from a time column's unit to seconds; an unknown or empty unit keeps the value as it is.
double time_unit_scale(std::string_view unit)
{
    if (unit == "ms")
        return 0.001;
    if (unit == "us" || unit == "\xC2\xB5s")
        return 0.000001;
    if (unit == "ns")
        return 0.000000001;
    return 1;
}

bool repeats_header(std::string_view line, HeaderRow const& header)
{
    auto cells = split_csv_line(line, header.delimiter);
    if (cells.size() != header.columns.size())
        return false;
    for (size_t i = 0; i < cells.size(); ++i) {
        auto column = header_column(text::utf8_lossy(cells[i]));
        if (column.name != header.columns[i].name || column.unit != header.columns[i].unit)
            return false;
    }
    return true;
}

}

ParseResult<Track> parse_csv(std::filesystem::path const& path, std::string_view bytes)
{
    auto text_view = text::strip_bom(bytes);
    auto lines = split_lines(text_view);
    TrackSource dialect = lines.empty() ? TrackSource::Csv : dialect_of(lines[0]);

    // A header with two known channels anywhere in the file wins over an earlier one with just
    // one.
    auto found = find_header_row(lines, 2);
    if (!found)
        found = find_header_row(lines, 1);
    if (!found)
        return std::unexpected(ParseError::parse("csv", "no header row with a time column and known channels"));
    auto header = std::move(*found);

    DecimalMark mark = vote_decimal_mark(lines, header.line, header.delimiter);
    // pick_header_row guaranteed a time column, so this loop stops at the first one.
    size_t k = 0;
    while (!is_time_column_name(header.columns[k].name))
        ++k;

    auto markers = beacon_markers(lines, header, mark);

    std::vector<std::string_view> cells;
    std::string scratch;
    std::string time_scratch;

    // Some exports write the name row twice; the units row follows the copy.
    size_t after_header = header.line + 1;
    if (after_header < lines.size() && repeats_header(lines[after_header], header))
        ++after_header;

    size_t data_start = after_header;
    // If the next line's time cell does not parse as a time, that line is taken as a units row,
    // and it fills only the units the header left empty.
    if (after_header < lines.size()) {
        split_csv_line(lines[after_header], header.delimiter, cells, scratch);
        if (cells.size() > k && !parse_time_cell(cells[k], mark, 1, time_scratch)) {
            for (size_t i = 0; i < header.columns.size() && i < cells.size(); ++i) {
                if (header.columns[i].unit.empty())
                    header.columns[i].unit = text::ascii_lower(text::trim(text::utf8_lossy(cells[i])));
            }
            data_start = after_header + 1;
        }
    }

    std::vector<TableColumn> table;
    table.reserve(header.columns.size());
    for (auto& column : header.columns)
        table.push_back({ column.name, column.unit });
    auto mappings = map_columns(table);
    // The time column is read separately below and must not also be stored as a channel.
    mappings[k].reset();
    // A speed mapping with a NaN scale has no known unit, so the unit is left for rows_to_samples
    // to detect.
    bool detect_speed = std::any_of(mappings.begin(), mappings.end(), [](auto const& m) {
        return m && m->channel.kind == ChannelKind::Speed && std::isnan(m->scale);
    });
    double time_scale = time_unit_scale(header.columns[k].unit);

    std::vector<Sample> rows;
    rows.reserve(lines.size() - std::min(lines.size(), data_start));
    std::optional<TimeKind> file_kind;
    std::optional<double> previous;
    double offset = 0;
    auto order = storing_order(mappings);
    std::vector<std::pair<size_t, double>> values;
    for (size_t i = data_start; i < lines.size(); ++i) {
        split_csv_line(lines[i], header.delimiter, cells, scratch);
        if (cells.size() <= k)
            continue;
        auto time = parse_time_cell(cells[k], mark, time_scale, time_scratch);
        if (!time)
            continue;
        // The first parsed row fixes whether times are absolute or relative; rows of the other
        // kind are dropped.
        if (!file_kind)
            file_kind = time->kind;
        else if (time->kind != *file_kind)
            continue;
        double raw = time->seconds;
        // offset accumulates and shifts every later row. A relative clock that drops more than
        // twelve hours counts as a day wrap: 86399.5 followed by 0.5 gives 86400.5. With beacon
        // markers, any drop is added back, so 95.2 followed by 0.3 gives 95.2 again. An absolute
        // time that falls back by 30 to 60 minutes gains an hour.
        if (previous) {
            double back = *previous - raw;
            if (time->kind == TimeKind::Relative) {
                if (back > 43'200)
                    offset += 86'400;
                else if (back > 0 && !markers.empty())
                    offset += back; // lap-beacon logs restart their clock at every marker
            } else if (back >= 1'800 && back <= 3'600) {
                offset += 3'600;
            }
        }
        previous = raw;

        Sample& row = rows.emplace_back();
        row.t = raw + offset;
        GyroAxes gyro;
        // Cells missing from a short row read as no value.
        store_row(row, gyro, mappings, order, values, [&](size_t c) {
            return c < cells.size() ? parse_number(cells[c], mark) : std::nullopt;
        });
        finish_gyro(row, gyro);
    }

    // With no usable row, the first nonempty time cell is named in the error; if every time cell
    // is empty, the empty row list goes on.
    if (rows.empty()) {
        for (size_t i = data_start; i < lines.size(); ++i) {
            split_csv_line(lines[i], header.delimiter, cells, scratch);
            if (cells.size() <= k)
                continue;
            auto cell = text::trim(cells[k]);
            if (!cell.empty())
                return std::unexpected(
                    ParseError::parse("csv", "unrecognized time format '" + text::utf8_lossy(cell) + "'"));
        }
    }

    if (!markers.empty() && !rows.empty()) {
        double last = rows.back().t;
        // Markers at or after the last row time, within MARKER_TOLERANCE, are dropped, so no lap
        // starts past the data.
        std::erase_if(markers, [&](double m) { return !(m < last - MARKER_TOLERANCE); });
        if (!markers.empty()) {
            for (auto& row : rows) {
                // A row's lap index is the number of remaining markers at or before its time:
                // markers 60 and 120 with a last time of 150 give lap 1 at t = 90.
                auto passed = std::count_if(markers.begin(), markers.end(), [&](double m) { return m <= row.t + MARKER_TOLERANCE; });
                row.lapIndex = static_cast<uint32_t>(passed);
            }
        }
    }

    // Only a file whose first parsed row held an absolute time gets an absolute time base.
    return rows_to_samples(path, dialect, std::move(rows),
        file_kind == TimeKind::Absolute ? TimeBase::Absolute : TimeBase::Relative,
        detect_speed ? SpeedUnit::Detect : SpeedUnit::AsMapped, std::nullopt);
}

}
