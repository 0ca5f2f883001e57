/*
 * Splits log text into lines and lines into cells. An unquoted line is cut with memchr, and its
 * cells view the line itself. A line with any double quote is copied into scratch without its
 * quotes, and its cells view scratch, so they last only until the next call with the same scratch.
 * The string-returning overload copies the cells out.
 */
#include "parse/csv/csv_cells.h"

#include <cstring>

namespace tl::csv {

void split_csv_line(std::string_view line, char delimiter, std::vector<std::string_view>& cells, std::string& scratch)
{
    cells.clear();
    if (line.find('"') == std::string_view::npos) {
        size_t start = 0;
        while (true) {
            auto const* hit = static_cast<char const*>(std::memchr(line.data() + start, delimiter, line.size() - start));
            if (!hit) {
                cells.push_back(line.substr(start));
                return;
            }
            size_t at = static_cast<size_t>(hit - line.data());
            cells.push_back(line.substr(start, at - start));
            start = at + 1;
        }
    }

    // Unquoted text never grows, so views into the reserved scratch stay valid.
    scratch.clear();
    scratch.reserve(line.size());
    size_t cell_start = 0;
    bool quoted = false;
    // A quote toggles quoting anywhere in a cell, not only at its start: a,"b""c",d gives a, b"c
    // and d.
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    scratch.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                scratch.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            cells.push_back(std::string_view(scratch).substr(cell_start));
            cell_start = scratch.size();
        } else {
            scratch.push_back(c);
        }
    }
    cells.push_back(std::string_view(scratch).substr(cell_start));
}

std::vector<std::string> split_csv_line(std::string_view line, char delimiter)
{
    std::vector<std::string_view> cells;
    std::string scratch;
    split_csv_line(line, delimiter, cells, scratch);
    return { cells.begin(), cells.end() };
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // The reserve guesses about 64 bytes a line and only saves reallocations.
    lines.reserve(text.size() / 64 + 1);
    size_t start = 0;
    // Stopping at the end of the text means a trailing newline adds no empty line, and an empty
    // text gives no lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        // A CR right before an LF is dropped here, so "a\r\nb" yields "a" and "b" rather than an
        // extra empty line.
        if (end < text.size() && line.ends_with('\r'))
            line.remove_suffix(1);
        // A carriage return left inside a line ends a line of its own.
        size_t piece = 0;
        while (true) {
            size_t cr = line.find('\r', piece);
            if (cr == std::string_view::npos) {
                lines.push_back(line.substr(piece));
                break;
            }
            lines.push_back(line.substr(piece, cr - piece));
            piece = cr + 1;
        }
        start = next;
    }
    return lines;
}

}
