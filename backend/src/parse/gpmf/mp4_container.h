#pragma once

// The MP4/MOV box layer: the top-level scan of a file by seeking, and box
// headers inside the in-memory `moov`. Shared by the telemetry reader and the
// export's time-span probe.

#include "base/input_file.h"
#include "parse/gpmf/big_endian.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace tl {

// A larger `moov` is treated as absent.
inline constexpr uint64_t MAX_MOOV_BYTES = 268'435'456;

// Text of an exact read that met the end of the file.
inline constexpr char const* UNEXPECTED_EOF_TEXT = "failed to fill whole buffer";

struct Mp4Box {
    uint64_t content = 0; // just after the header
    uint64_t end = 0;     // one past the box's last byte
    uint32_t type = 0;
};

// The first top-level `moov` box, header included; nothing when there is none
// or it is larger than MAX_MOOV_BYTES. Errors are the system's I/O text.
std::expected<std::optional<std::vector<uint8_t>>, std::string> read_moov(InputFile const& file);

// The box whose header starts at `position`. `limit` (the enclosing box's end)
// only bounds the header; the box itself need only fit in `buffer`.
std::optional<Mp4Box> parse_box_header(Bytes buffer, uint64_t position, uint64_t limit);

// The first child of type `type` among the boxes in [content, end).
std::optional<Mp4Box> find_child_box(Bytes buffer, uint64_t content, uint64_t end, uint32_t type);

}
