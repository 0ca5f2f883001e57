#pragma once

// Stand-in for the telemetry readers' MP4/MOV box layer, with its contract,
// until that layer is shared; only video_time_span uses it.

#include "base/input_file.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tl::movie_fallback {

using Bytes = std::span<uint8_t const>;

inline constexpr uint64_t MAX_MOOV_BYTES = 268'435'456;

struct Mp4Box {
    uint64_t content = 0; // just after the header
    uint64_t end = 0;     // one past the box's last byte
    uint32_t type = 0;
};

// The first top-level `moov` box, header included; nothing when there is none
// or it is larger than MAX_MOOV_BYTES. Errors are the system's I/O text.
std::expected<std::optional<std::vector<uint8_t>>, std::string> read_moov(InputFile const& file);

// The box whose header starts at `position`. `limit` only bounds the header;
// the box itself need only fit in `buffer`.
std::optional<Mp4Box> parse_box_header(Bytes buffer, uint64_t position, uint64_t limit);

}
