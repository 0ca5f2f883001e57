/*
 * Reads when a video was recorded and how long it lasts from its movie header. The first top-level
 * moov box is copied into memory and its mvhd child is found. The creation time is converted to
 * Unix seconds and the duration to seconds. Any missing, unreadable or malformed piece gives an
 * empty span rather than an error.
 */
#include "export/export_commands.h"
#include "parse/gpmf/mp4_container.h"

namespace tl {

// ISO/IEC 14496-12: the movie header's times count from 1904-01-01 UTC.
static constexpr double seconds_1904_to_1970 = 2082844800.0;

// The first box of `type` among those in [from, end); nothing as soon as a
// header does not parse.
static std::optional<Mp4Box> find_box(Bytes buffer, uint64_t from, uint64_t end, uint32_t type)
{
    uint64_t at = from;
    // end >= at is tested first, so end - at cannot wrap when a box ends beyond end.
    while (end >= at && end - at >= 8) {
        auto box = parse_box_header(buffer, at, end);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        // box->end is at least 8 bytes past at, so the walk always advances.
        at = box->end;
    }
    return std::nullopt;
}

std::expected<std::optional<std::pair<double, double>>, std::string> video_time_span(std::string const& path)
{
    using Span = std::optional<std::pair<double, double>>;
    auto file = InputFile::open(path);
    if (!file)
        return Span {};
    auto moov_bytes = read_moov(*file);
    if (!moov_bytes || !*moov_bytes)
        return Span {};
    Bytes buffer(**moov_bytes);
    auto moov = find_box(buffer, 0, buffer.size(), fourcc("moov"));
    if (!moov)
        return Span {};
    auto mvhd = find_box(buffer, moov->content, moov->end, fourcc("mvhd"));
    if (!mvhd || mvhd->content >= buffer.size())
        return Span {};
    uint8_t const* payload = buffer.data() + mvhd->content;
    // Version 1 has 64-bit creation, modification and duration fields, and version 0 has 32-bit
    // ones. Offsets count from the version and flags word: creation at 4, timescale at 20 or 12,
    // and duration at 24 or 16.
    bool const wide = payload[0] == 1;
    // 32 and 20 are the bytes needed through the end of the duration field in each version.
    if (buffer.size() - mvhd->content < (wide ? 32u : 20u))
        return Span {};
    uint64_t const creation = wide ? be_u64(payload + 4) : be_u32(payload + 4);
    uint64_t const timescale = be_u32(payload + (wide ? 20 : 12));
    uint64_t const duration = wide ? be_u64(payload + 24) : be_u32(payload + 16);
    // A zero creation time is treated as unknown, and a zero timescale would divide by zero.
    if (creation == 0 || timescale == 0)
        return Span {};
    // Example: a creation value of 3,600,000,000 gives Unix time 1,517,155,200, and a duration of
    // 90,000 at timescale 1,000 gives 90 seconds.
    return Span { std::pair { double(creation) - seconds_1904_to_1970, double(duration) / double(timescale) } };
}

}
