/*
 * Finds the row of a CSV log that names its columns. find_header_row skips lines with no "time"
 * text, splits each remaining line with a comma and then with a semicolon, and turns every cell
 * into a lowercase name and an optional bracketed unit through header_column. The first split
 * whose columns pass pick_header_row wins.
 */
#include "parse/csv/csv_cells.h"
#include "parse/csv/text_scan.h"

namespace tl::csv {

bool is_time_column_name(std::string_view name)
{
    for (auto candidate : TIME_COLUMN_NAMES) {
        if (name == candidate)
            return true;
    }
    return false;
}

HeaderColumn header_column(std::string_view cell)
{
    // Only a cell that both holds "(" and ends in ")" is split, at the first "(": "Speed (km/h)"
    // gives name "speed" and unit "km/h".
    auto text = text::ascii_lower(text::trim(cell));
    size_t open = text.find('(');
    if (open != std::string::npos && text.ends_with(')')) {
        auto name = text::trim(std::string_view(text).substr(0, open));
        auto unit = text::trim(std::string_view(text).substr(open + 1, text.size() - open - 2));
        return { std::string(name), std::string(unit) };
    }
    return { std::move(text), {} };
}

bool pick_header_row(std::vector<HeaderColumn> const& columns, size_t min_known)
{
    bool has_time = false;
    size_t known = 0;
    // Time columns never count as known, so a row needs a time column plus min_known other
    // recognised channels.
    for (auto const& column : columns) {
        if (is_time_column_name(column.name))
            has_time = true;
        else if (auto kind = known_channel_alias(column.name); kind && *kind != ChannelKind::Extra)
            ++known;
    }
    return has_time && known >= min_known;
}

namespace {

// A line worth splitting must hold a time column name somewhere.
bool may_hold_time_column(std::string_view line)
{
    // Every entry in TIME_COLUMN_NAMES contains "time", so this case-insensitive scan never skips
    // a possible header while sparing most data lines a split.
    for (size_t i = 0; i + 4 <= line.size(); ++i) {
        if (text::ascii_lower(line[i]) == 't' && text::ascii_iequals(line.substr(i, 4), "time"))
            return true;
    }
    return false;
}

}

std::optional<HeaderRow> find_header_row(std::vector<std::string_view> const& lines, size_t min_known)
{
    std::vector<std::string_view> cells;
    std::string scratch;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (!may_hold_time_column(lines[index]))
            continue;
        for (char delimiter : { ',', ';' }) {
            split_csv_line(lines[index], delimiter, cells, scratch);
            std::vector<HeaderColumn> columns;
            columns.reserve(cells.size());
            for (auto cell : cells)
                columns.push_back(header_column(text::utf8_lossy(cell)));
            if (pick_header_row(columns, min_known))
                return HeaderRow { index, delimiter, std::move(columns) };
        }
    }
    return std::nullopt;
}

}
