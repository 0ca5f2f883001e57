#pragma once

#include "dispatch/command.h"
#include "export/video_state.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tl {

struct VideoBeginArgs {
    uint32_t width = 0;
    uint32_t height = 0;
    double fps = 0;
    std::string outPath;
    std::string format;
    bool gpu = false;
    bool proresFast = false;
    bool encoded = false;
    std::optional<std::string> source;
    std::optional<double> sourceIn;
    std::optional<double> bitrateMbps;
    std::optional<std::string> burnContainer;
};

// The export commands; the dispatcher has read the keyed arguments already,
// raw-body commands read their own headers. Errors are the page's texts.
std::expected<std::string, std::string> video_begin(VideoState&, VideoBeginArgs const&);
std::expected<void, std::string> video_write(VideoState&, RawBodyRequest const&);
std::expected<void, std::string> video_write_raw(VideoState&, RawBodyRequest const&);
std::expected<void, std::string> video_end(VideoState&);
std::expected<void, std::string> write_frames_rgba(RawBodyRequest const&);

// The raw-body commands as called with a JSON body instead of raw bytes
// (headers, if any, still apply); they answer "expected raw body" where their
// checks reach the body.
enum class BodyKind { Raw, Json };
std::expected<void, std::string> video_write(VideoState&, RawBodyRequest const&, BodyKind);
std::expected<void, std::string> video_write_raw(VideoState&, RawBodyRequest const&, BodyKind);
std::expected<void, std::string> write_frames_rgba(RawBodyRequest const&, BodyKind);
std::expected<bool, std::string> ffmpeg_available();
std::expected<std::optional<double>, std::string> video_fps(std::string const& path);
std::expected<std::optional<std::pair<double, double>>, std::string> video_time_span(std::string const& path);

}
