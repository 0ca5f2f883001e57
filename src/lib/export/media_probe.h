#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tl {

// ffmpeg's description of a file (`-hide_banner -i FILE`, standard error);
// empty when the program cannot run.
std::string probe_media(std::string const& program, std::string const& file);

// The first "Stream #... Video:" line of a report, leading white space kept.
std::optional<std::string> video_stream_line(std::string_view report);

// The number before " fps" in a stream line; nothing when absent or not above 0.
std::optional<double> stream_line_fps(std::string_view line);

}
