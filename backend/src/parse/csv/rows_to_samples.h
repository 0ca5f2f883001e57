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

// The row's `gyro` from the collected axes, a missing axis 0.
void finish_gyro(Sample& row, GyroAxes const& gyro);

enum class TimeBase { Relative, Absolute };
enum class SpeedUnit { AsMapped, Detect };

ParseResult<Track> rows_to_samples(std::filesystem::path const& path, TrackSource source, std::vector<Sample> rows,
    TimeBase times, SpeedUnit speed, std::optional<Gate> gate);

}
