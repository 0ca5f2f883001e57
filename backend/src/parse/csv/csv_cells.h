#pragma once

// Cell-level reading of CSV logs: splitting, numbers, time cells and the
// header-row search.

#include "parse/csv/columns.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tl::csv {

// Splits at `delimiter` outside double quotes; quotes are dropped and a
// doubled quote inside quotes is one literal quote. Cells view either the
// line or `scratch`, which must outlive them.
void split_csv_line(std::string_view line, char delimiter, std::vector<std::string_view>& cells, std::string& scratch);

std::vector<std::string> split_csv_line(std::string_view line, char delimiter);

// A text split into lines: LF, CRLF and bare CR all end a line.
std::vector<std::string_view> split_lines(std::string_view text);

struct HeaderColumn {
    std::string name;
    std::string unit;
};

struct HeaderRow {
    size_t line = 0;
    char delimiter = ',';
    std::vector<HeaderColumn> columns;
};

inline constexpr std::string_view TIME_COLUMN_NAMES[] = { "time", "utc time", "timestamp", "session time" };

bool is_time_column_name(std::string_view name);

HeaderColumn header_column(std::string_view cell);
bool pick_header_row(std::vector<HeaderColumn> const& columns, size_t min_known);
std::optional<HeaderRow> find_header_row(std::vector<std::string_view> const& lines, size_t min_known);

enum class DecimalMark { Dot, Comma };

bool looks_like_decimal(std::string_view cell, char mark);
std::optional<double> parse_number(std::string_view cell, DecimalMark mark);

enum class TimeKind { Absolute, Relative };

struct TimeCell {
    TimeKind kind;
    double seconds;
};

std::optional<TimeCell> parse_time_cell(std::string_view cell, DecimalMark mark, double unit_scale);
// The same with a caller's buffer, so a whole column costs no allocation per cell.
std::optional<TimeCell> parse_time_cell(std::string_view cell, DecimalMark mark, double unit_scale, std::string& scratch);

// Unix seconds of an RFC 3339 date-time.
std::optional<double> parse_rfc3339(std::string_view text);

}
