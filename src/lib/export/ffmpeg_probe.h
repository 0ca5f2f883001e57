#pragma once

#include <string>

namespace tl {

// `ffmpeg -hide_banner -encoders`, kept for the process once a run succeeded;
// empty when it cannot run.
std::string ffmpeg_encoders(std::string const& program);

bool has_prores_videotoolbox(std::string const& program);

// The hardware H.264 encoder whose test encode works, chosen once per process;
// "libx264" when none does or the encoder list is unavailable.
std::string pick_h264_encoder(std::string const& program);

// The test encodes themselves, candidate by candidate.
std::string probe_gpu_h264(std::string const& encoder_list, std::string const& program);

}
