#include "export/export_commands.h"
#include "export/movie_box_fallback.h"

namespace tl {

namespace boxes = movie_fallback;

static constexpr uint32_t box_type(char const (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

static std::optional<boxes::Mp4Box> find_box(boxes::Bytes buffer, uint64_t from, uint64_t end, uint32_t type)
{
    uint64_t at = from;
    while (end >= at && end - at >= 8) {
        auto box = boxes::parse_box_header(buffer, at, end);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        at = box->end;
    }
    return std::nullopt;
}

static uint64_t read_be(uint8_t const* p, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

std::expected<std::optional<std::pair<double, double>>, std::string> video_time_span(std::string const& path)
{
    using Span = std::optional<std::pair<double, double>>;
    auto file = InputFile::open(path);
    if (!file)
        return Span {};
    auto moov_bytes = boxes::read_moov(*file);
    if (!moov_bytes || !*moov_bytes)
        return Span {};
    boxes::Bytes buffer(**moov_bytes);
    auto moov = find_box(buffer, 0, buffer.size(), box_type("moov"));
    if (!moov)
        return Span {};
    auto mvhd = find_box(buffer, moov->content, moov->end, box_type("mvhd"));
    if (!mvhd)
        return Span {};
    uint64_t const at = mvhd->content;
    if (at >= buffer.size())
        return Span {};
    uint8_t const version = buffer[at];
    uint64_t const needed = version == 1 ? 32 : 20;
    if (buffer.size() - at < needed)
        return Span {};
    uint8_t const* payload = buffer.data() + at;
    uint64_t creation, timescale, duration;
    if (version == 1) {
        creation = read_be(payload + 4, 8);
        timescale = read_be(payload + 20, 4);
        duration = read_be(payload + 24, 8);
    } else {
        creation = read_be(payload + 4, 4);
        timescale = read_be(payload + 12, 4);
        duration = read_be(payload + 16, 4);
    }
    if (creation == 0 || timescale == 0)
        return Span {};
    return Span { std::pair { double(creation) - 2082844800.0, double(duration) / double(timescale) } };
}

}
