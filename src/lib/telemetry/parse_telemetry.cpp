#include "telemetry/parse_telemetry.h"

#include "parse_file.h"

namespace tl {

std::expected<std::string, std::string> parse_telemetry_json(std::string const& path, std::optional<Gate> const& gate)
{
    auto track = parse_file(path, gate);
    if (!track)
        return std::unexpected(track.error().display());
    return std::unexpected(std::string("telemetry JSON is not available yet"));
}

}
