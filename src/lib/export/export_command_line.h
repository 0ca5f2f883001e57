#pragma once

#include "export/export_commands.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

inline constexpr std::string_view BT709_FILTER = "scale=out_color_matrix=bt709:out_range=tv,setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709";

bool validate_output_path(std::string_view path);

// The frame-rate text for "-r" and "fps=": NTSC rates as N/1001.
std::string ffmpeg_rate(double fps);

// Shortest decimal text that reads back as the same number, never with an exponent.
std::string decimal_text(double value);

// Both paths resolve (links followed) to the same canonical path.
bool same_file(std::string const& a, std::string const& b);

struct CommandLine {
    std::vector<std::string> args;
    std::string codec;
};

// The complete argument list for a request, or the request's failure message.
// Encoder probing and the burn-in source probe run the program at `program`.
std::expected<CommandLine, std::string> build_command_line(VideoBeginArgs const&, std::string const& program);

}
