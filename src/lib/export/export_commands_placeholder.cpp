/*
 * Gives every export command and query the same failure text, so each call reports "video export
 * is not available yet" and does nothing else.
 */
#include "export/export_commands.h"

namespace tl {

// Placeholders until video export lands.
static std::string const not_yet = "video export is not available yet";

std::expected<std::string, std::string> video_begin(VideoState&, VideoBeginArgs const&) { return std::unexpected(not_yet); }
std::expected<void, std::string> video_write(VideoState&, RawBodyRequest const&) { return std::unexpected(not_yet); }
std::expected<void, std::string> video_write_raw(VideoState&, RawBodyRequest const&) { return std::unexpected(not_yet); }
std::expected<void, std::string> video_end(VideoState&) { return std::unexpected(not_yet); }
std::expected<void, std::string> write_frames_rgba(RawBodyRequest const&) { return std::unexpected(not_yet); }
// The availability check and the probes also fail with that text, rather than answering false or
// nothing.
std::expected<bool, std::string> ffmpeg_available() { return std::unexpected(not_yet); }
std::expected<std::optional<double>, std::string> video_fps(std::string const&) { return std::unexpected(not_yet); }
std::expected<std::optional<std::pair<double, double>>, std::string> video_time_span(std::string const&) { return std::unexpected(not_yet); }

}
