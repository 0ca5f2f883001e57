/*
 * Runs ffmpeg on a file with no output named, keeps the stream report it prints on standard error,
 * and pulls a frame rate out of that report. probe_media captures the text. video_stream_line
 * picks the first video stream line, and stream_line_fps reads the number before " fps" from that
 * line's comma-separated fields. video_fps chains the three with the located ffmpeg. Failing to
 * run ffmpeg, finding no video line or finding no usable rate all give an empty optional rather
 * than an error.
 */
#include "export/media_probe.h"

#include "base/utf8.h"

#include "export/child_process.h"
#include "export/export_commands.h"
#include "export/ffmpeg_locate.h"
#include "export/ffmpeg_probe.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace tl {

using namespace std::chrono_literals;

// ffmpeg waits forever on a FIFO or a stalled network mount.
static constexpr auto probe_media_time_limit = 30s;

std::string probe_media(std::string const& program, std::string const& file)
{
    // Only standard error is piped, and the time limit bounds the wait. When run_captured reports
    // failure, the report is empty, so callers see the same result as for a file with no streams.
    auto run = run_captured(program, { "-hide_banner", "-i", file }, { .err = Stdio::Pipe }, probe_media_time_limit);
    if (!run)
        return {};
    // Invalid UTF-8 becomes replacement characters, one per run of bad bytes, so the result is
    // always valid text.
    return utf8_lossy(run->err, Utf8Replacement::PerInvalidRun);
}

static std::string_view trim_start(std::string_view text)
{
    size_t i = 0;
    // Skips the six ASCII white-space characters: space, tab, LF, CR, FF and VT.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' || text[i] == '\f' || text[i] == '\v'))
        ++i;
    return text.substr(i);
}

static std::string_view trim(std::string_view text)
{
    text = trim_start(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n' || text.back() == '\f' || text.back() == '\v'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::string> video_stream_line(std::string_view report)
{
    size_t start = 0;
    while (start < report.size()) {
        // A last line with no newline ends at the report's end; start then passes size() and the
        // loop stops.
        size_t end = report.find('\n', start);
        if (end == std::string_view::npos)
            end = report.size();
        auto line = report.substr(start, end - start);
        // Reports with CRLF endings lose the carriage return, so the returned line never ends in
        // one.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto body = trim_start(line);
        // The prefix test uses the trimmed body, so indented lines match, while the returned text
        // and the "Video:" search use the untrimmed line.
        if (body.size() >= 8 && body.starts_with("Stream #") && line.find("Video:") != std::string_view::npos)
            return std::string(line);
        start = end + 1;
    }
    return std::nullopt;
}

// A decimal float: optional sign, digits, optional fraction and exponent.
static std::optional<double> read_float(std::string_view text)
{
    size_t i = 0;
    // Advances the shared index i over decimal digits and returns how many it consumed.
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t whole = digits();
    size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    // At least one digit is needed on either side of the point, so "5." and ".5" pass while "",
    // "+" and "." fail.
    if (whole + fraction == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    // Anything after the number rejects the whole piece, e.g. "29.97x".
    if (i != text.size())
        return std::nullopt;
    // ffmpeg writes a "." whatever the user's locale says.
    static locale_t const c_numbers = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
    // The grammar is already checked, so strtod_l consumes the whole copy; the std::string copy
    // supplies the terminating NUL that a string_view lacks.
    return ::strtod_l(std::string(text).c_str(), nullptr, c_numbers);
}

std::optional<double> stream_line_fps(std::string_view line)
{
    auto video = line.find("Video:");
    if (video == std::string_view::npos)
        return std::nullopt;
    // 6 is the length of "Video:"; the fields are the pieces between commas after it.
    auto rest = line.substr(video + 6);
    size_t start = 0;
    // Using <= also examines the field after the last comma; start then becomes size()+1 and ends
    // the loop.
    while (start <= rest.size()) {
        size_t end = rest.find(',', start);
        if (end == std::string_view::npos)
            end = rest.size();
        auto piece = trim(rest.substr(start, end - start));
        if (piece.size() >= 4 && piece.ends_with(" fps")) {
            // The first " fps" field whose number parses decides the result, and a zero or
            // negative rate ends the search with nothing. Example: " h264, 1920x1080, 29.97 fps,
            // 30 tbr" gives 29.97.
            if (auto value = read_float(piece.substr(0, piece.size() - 4))) {
                if (*value > 0)
                    return *value;
                return std::nullopt;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::expected<std::optional<double>, std::string> video_fps(std::string const& path)
{
    // A failed probe gives an empty report, so it ends here the same way as a file without a video
    // stream.
    auto line = video_stream_line(probe_media(ffmpeg_path(), path));
    if (!line)
        return std::optional<double> {};
    return stream_line_fps(*line);
}

}
