#pragma once

// Column names for files whose column-names line does not match the rows.
// Some loggers cut channel names to ten characters, which can leave a blank
// inside a name ("battery vo"): that line then holds more tokens than any row,
// while the [header] section still lists one whole channel name per line.

#include <span>
#include <string>
#include <vector>

namespace tl::vbo {

// The column-name tokens with every run that starts a [header] name joined
// back by single blanks ("battery" "vo" under "battery voltage"); the last
// token of a run may be a cut word.
std::vector<std::string> rejoin_cut_names(std::span<std::string const> tokens, std::span<std::string const> header_names);

// A [header] line as a column name: the spellings the header uses for the
// logger's own position and speed channels become their column names, whose
// units (minutes of arc, west positive, km/h) the column rules know.
std::string header_line_as_column(std::string const& header_name);

}
