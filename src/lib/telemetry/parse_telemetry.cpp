/*
 * Runs the file parser and returns the track as JSON text. Parser errors become their display
 * text, and any exception is caught and turned into an error string, with its message when it has
 * one.
 */
#include "telemetry/parse_telemetry.h"

#include "model/track_json.h"
#include "parse_file.h"

#include <exception>

namespace tl {

std::expected<std::string, std::string> parse_telemetry_json(std::string const& path, std::optional<Gate> const& gate)
{
    try {
        auto track = parse_file(path, gate);
        if (!track)
            return std::unexpected(track.error().display());
        return track_to_json(*track);
    } catch (std::exception const& error) {
        return std::unexpected(std::string("telemetry parsing failed: ") + error.what());
    } catch (...) {
        return std::unexpected(std::string("telemetry parsing failed"));
    }
}

}
