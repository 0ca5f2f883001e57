#pragma once

#include <string>

namespace tl {

// TESSALOOM_FFMPEG when it names a file, else binaries/ffmpeg beside the
// executable when anything is there, else "ffmpeg" on the search path.
std::string ffmpeg_path();

// The user's text for a failed start of `program` with errno `error`.
std::string launch_error(std::string const& program, int error);

}
