#pragma once

// The row finisher shared by the CSV and VBOX readers: stores mapped cell
// values into rows and turns the finished rows into a Track.

#include "model/parse_error.h"
#include "model/track.h"
#include "parse/csv/columns.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tl {

using GyroAxes = std::array<std::optional<double>, 3>;

void set_channel_value(Sample& row, GyroAxes& gyro, ColumnMapping const& mapping, double value);

// Column indices in the order their values are best stored: channels first,
// then extra channels by name, so every row's extras are appended in order.
std::vector<size_t> storing_order(std::vector<std::optional<ColumnMapping>> const& mappings);

// Stores one row's values in `order`. Extra channels come last and by name,
// so each lands at the end of the row's sorted extras, however many a row
// carries; they are counted first so that the row's extras are allocated
// once. `read(c)` parses column c; `values` is working space.
template<typename Read>
void store_row(Sample& row, GyroAxes& gyro, std::vector<std::optional<ColumnMapping>> const& mappings,
    std::vector<size_t> const& order, std::vector<std::pair<size_t, double>>& values, Read&& read)
{
    values.clear();
    size_t extras = 0;
    for (size_t c : order) {
        if (auto v = read(c)) {
            values.emplace_back(c, *v);
            extras += mappings[c]->channel.kind == ChannelKind::Extra;
        }
    }
    row.extras.reserve(extras);
    for (auto [c, v] : values)
        set_channel_value(row, gyro, *mappings[c], v);
}

// The row's `gyro` from the collected axes, a missing axis 0.
void finish_gyro(Sample& row, GyroAxes const& gyro);

enum class TimeBase { Relative, Absolute };
enum class SpeedUnit { AsMapped, Detect };

ParseResult<Track> rows_to_samples(std::filesystem::path const& path, TrackSource source, std::vector<Sample> rows,
    TimeBase times, SpeedUnit speed, std::optional<Gate> gate);

}
