/*
 * Exercises the cell-level CSV helpers on literal inputs: splitting a line into cells and text
 * into lines, reading numbers under a chosen decimal mark, judging whether a cell looks like a
 * decimal, reading time cells into seconds with a relative or absolute kind, and finding the
 * header row and splitting a header cell into name and unit.
 */
#include "parse/csv/csv_cells.h"

#include <gtest/gtest.h>

using namespace tl::csv;

TEST(CsvCells, splits_quoted_cells)
{
    // Doubled quotes inside a quoted cell become one quote, a delimiter inside quotes stays in the
    // cell, and the trailing comma yields a final empty cell.
    EXPECT_EQ(split_csv_line("a,\"1,5\",\"say \"\"hi\"\"\",", ','),
        (std::vector<std::string> { "a", "1,5", "say \"hi\"", "" }));
    EXPECT_EQ(split_csv_line("", ','), (std::vector<std::string> { "" }));
    EXPECT_EQ(split_csv_line("x\"y;z\"w;v", ';'), (std::vector<std::string> { "xy;zw", "v" }));
}

TEST(CsvCells, splits_lines_at_every_line_end)
{
    // CRLF, a lone CR and LF each end a line; the blank line between c and d survives as an empty
    // entry, but the final newline adds none.
    EXPECT_EQ(split_lines("a\r\nb\rc\n\nd\n"), (std::vector<std::string_view> { "a", "b", "c", "", "d" }));
}

TEST(CsvCells, reads_numbers_with_either_decimal_mark)
{
    EXPECT_EQ(parse_number(" 12.5 ", DecimalMark::Dot), 12.5);
    EXPECT_EQ(parse_number("+1e3", DecimalMark::Dot), 1000);
    EXPECT_FALSE(parse_number("1,5", DecimalMark::Dot));
    EXPECT_FALSE(parse_number("inf", DecimalMark::Dot));
    EXPECT_FALSE(parse_number("1e999", DecimalMark::Dot));
    EXPECT_FALSE(parse_number("", DecimalMark::Dot));
    EXPECT_EQ(parse_number("12,5", DecimalMark::Comma), 12.5);
    // With a comma mark, dots act as grouping, so both drop out before the comma is read as the
    // point; a dot followed by three digits gives 1234, while 1.5 still reads as a decimal.
    EXPECT_EQ(parse_number("1.234.567,5", DecimalMark::Comma), 1234567.5);
    EXPECT_EQ(parse_number("1.234", DecimalMark::Comma), 1234);
    EXPECT_EQ(parse_number("1.5", DecimalMark::Comma), 1.5);
    EXPECT_TRUE(looks_like_decimal("-12,5", ','));
    // Exactly three digits after the mark could be thousands grouping, so this is not counted as a
    // decimal; a missing leading digit or a second mark also fails.
    EXPECT_FALSE(looks_like_decimal("1,250", ','));
    EXPECT_FALSE(looks_like_decimal("1.2.3", '.'));
    EXPECT_FALSE(looks_like_decimal(",5", ','));
}

TEST(CsvCells, reads_time_cells)
{
    struct Case {
        char const* cell;
        TimeKind kind;
        double seconds;
    } cases[] = {
        { "123456", TimeKind::Relative, 123456 },
        { "1700000000", TimeKind::Absolute, 1700000000 },
        { "1700000000000", TimeKind::Absolute, 1700000000 },
        { "1700000000000000", TimeKind::Absolute, 1700000000 },
        { "1700000000000000000", TimeKind::Absolute, 1700000000 },
        { "01:02:03.5", TimeKind::Relative, 3723.5 },
        { "02:03", TimeKind::Relative, 123 },
        { "2024-05-01 10:00", TimeKind::Absolute, 1714557600 },
        { "1.5.2024 9:05:00", TimeKind::Absolute, 1714554300 },
        { "2024-05-01T10:00:00+0200", TimeKind::Absolute, 1714550400 },
        { "2024-05-01T10:00:00-02", TimeKind::Absolute, 1714564800 },
        { "2024-05-01T10:00:00,25", TimeKind::Absolute, 1714557600.25 },
        { "2026-07-11T21:49:38.720Z", TimeKind::Absolute, 1783806578.72 },
    };
    for (auto const& c : cases) {
        // The third argument scales bare numbers, as 1500 with 0.001 giving 1.5 s shows; longer
        // digit runs are scaled down, so 13, 16 and 19 digits all land on 1700000000, and an
        // offset is subtracted, +0200 giving 1714557600 - 7200.
        auto t = parse_time_cell(c.cell, DecimalMark::Dot, 1);
        ASSERT_TRUE(t) << c.cell;
        EXPECT_EQ(t->kind, c.kind) << c.cell;
        EXPECT_DOUBLE_EQ(t->seconds, c.seconds) << c.cell;
    }
    EXPECT_EQ(parse_time_cell("1500", DecimalMark::Dot, 0.001)->seconds, 1.5);
    for (char const* bad : { "abc", "1:2:3:4", "2024-02-30T00:00:00Z", "", "12:xx" })
        EXPECT_FALSE(parse_time_cell(bad, DecimalMark::Dot, 1)) << bad;
}

TEST(CsvCells, header_row_needs_a_time_column_and_known_channels)
{
    std::vector<std::string_view> lines { "Session,Time,Venue", "Time,Speed (km/h),Lat,Lon", "1,2,3,4" };
    auto header = find_header_row(lines, 2);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->line, 1u);
    EXPECT_EQ(header->columns[1].name, "speed");
    EXPECT_EQ(header->columns[1].unit, "km/h");
    EXPECT_FALSE(find_header_row({ "time;foo", "1;2" }, 1));
    EXPECT_EQ(find_header_row({ "time;rpm", "1;2" }, 1)->delimiter, ';');
    // The cell is trimmed and lowercased, and the unit runs from the first opening bracket to the
    // last closing one, which keeps the inner ') (' text.
    auto odd = header_column(" Speed (km/h) (GPS) ");
    EXPECT_EQ(odd.name, "speed");
    EXPECT_EQ(odd.unit, "km/h) (gps");
}
