/*
 * Turns an export request into an ffmpeg argument list, and checks output paths.
 * build_command_line builds one of three shapes: an already-encoded H.264 stream copied with new
 * timestamps, raw RGBA frames encoded to MP4, MOV or WebM, or those frames laid over a seeked
 * source video (burn-in). Frame rates all pass through ffmpeg_rate, so the same text feeds "-r",
 * "fps=" and the copied stream's timestamp fraction. Picking an encoder and checking a burn-in
 * source both run the given program to probe it, so building a command can start processes and
 * read the file system.
 */
#include "export/export_command_line.h"

#include "export/ffmpeg_probe.h"
#include "export/media_probe.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace tl {

// Flags the C0 controls, DEL and the C1 range U+0080 to U+009F.
static bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Decodes UTF-8 leniently: only the code points matter for the control test.
static bool has_control_character(std::string_view path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x80) {
            if (is_control(c))
                return true;
        } else if (c == 0xC2 && i + 1 < path.size()) {
            // C1 controls are encoded as 0xC2 followed by 0x80 to 0x9F, so "\xC2\x85" (U+0085)
            // counts; every other multi-byte sequence is stepped over byte by byte without being
            // checked.
            unsigned char next = static_cast<unsigned char>(path[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return true;
        }
    }
    return false;
}

// Compares the part before the first dot, upper-cased in ASCII, with the Windows device names:
// "con.txt" has stem "CON" and is reserved, and so is "com1.mp4", but "com0" and "console" are
// not.
static bool reserved_device_stem(std::string_view name)
{
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    if (stem.size() == 3)
        return stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL";
    if (stem.size() == 4) {
        auto head = stem.substr(0, 3);
        return (head == "COM" || head == "LPT") && stem[3] >= '1' && stem[3] <= '9';
    }
    return false;
}

// Accepts a path only when it has no control character, no ".." component, and its last real
// component is usable as a Windows file name. Both "/" and "\" split components, and empty and "."
// components are skipped, so "out/./clip.mp4/" ends with file_name "clip.mp4". A path with no real
// component, such as "" or "/", passes.
bool validate_output_path(std::string_view path)
{
    if (has_control_character(path))
        return false;
    std::string_view file_name;
    size_t start = 0;
    // The <= bound also visits the empty piece after a trailing separator; once end reaches the
    // size, start becomes size + 1 and the loop stops.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        auto component = path.substr(start, end - start);
        if (component == "..")
            return false;
        if (!component.empty() && component != ".")
            file_name = component;
        start = end + 1;
    }
    if (file_name.empty())
        return true;
    if (file_name.find_first_of("<>:\"|?*") != std::string_view::npos)
        return false;
    if (file_name.back() == ' ' || file_name.back() == '.')
        return false;
    return !reserved_device_stem(file_name);
}

// std::to_chars with fixed format and no precision writes the shortest digits that read back
// exactly, so 8.0 becomes "8" and 0.1 becomes "0.1"; 400 characters hold any double in fixed form.
std::string decimal_text(double value)
{
    std::array<char, 400> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string text(buffer.data(), result.ptr);
    // Negative zero would print as "-0", so it is written as "0".
    if (text == "-0")
        text = "0";
    return text;
}

// Rates within 0.01 of an NTSC rate become its exact fraction, so 23.976 gives "24000/1001". Other
// whole rates print as integers (30 gives "30"), and the rest go through decimal_text (12.5 gives
// "12.5").
std::string ffmpeg_rate(double fps)
{
    static constexpr std::array<int, 5> numerators { 24000, 30000, 48000, 60000, 120000 };
    for (int numerator : numerators) {
        if (std::abs(fps - numerator / 1001.0) < 0.01)
            return std::to_string(numerator) + "/1001";
    }
    if (std::isfinite(fps) && fps == std::trunc(fps)) {
        // Clamps to the long long range before the cast, because converting a double outside that
        // range is undefined.
        long long whole = fps >= 9.2233720368547758e18 ? LLONG_MAX : fps <= -9.2233720368547758e18 ? LLONG_MIN : static_cast<long long>(fps);
        return std::to_string(whole);
    }
    return decimal_text(fps);
}

// realpath fails for a path that does not exist, so an output that has not been created yet never
// matches. Both results are freed even when only one of them resolved.
bool same_file(std::string const& a, std::string const& b)
{
    char* left = ::realpath(a.c_str(), nullptr);
    char* right = ::realpath(b.c_str(), nullptr);
    bool same = left && right && std::string_view(left) == std::string_view(right);
    std::free(left);
    std::free(right);
    return same;
}

namespace {

struct Rational {
    long long num = 0;
    long long den = 1;
};

// The rate as ffmpeg reads the rate text: N/D as given, a decimal as the
// closest fraction with a denominator of at most 1001000.
Rational rate_fraction(std::string const& text, double fps)
{
    // atoll stops at the slash, so "24000/1001" gives 24000 over 1001, without reducing.
    if (auto slash = text.find('/'); slash != std::string::npos)
        return { std::atoll(text.c_str()), std::atoll(text.c_str() + slash + 1) };
    // Non-finite, non-positive or larger-than-INT_MAX rates give 0/1.
    if (!std::isfinite(fps) || fps <= 0 || fps > INT_MAX)
        return { 0, 1 };
    // Continued fractions, stopping before the denominator limit.
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = fps;
    // Each step takes the integer part of x and extends the convergent p1/q1. For 12.5 the first
    // step gives 12/1, x becomes 2, and the next step gives 25/2 with nothing left over, so the
    // loop ends there.
    for (int step = 0; step < 64; ++step) {
        double a = std::floor(x);
        long long ai = static_cast<long long>(a);
        long long p2 = ai * p1 + p0, q2 = ai * q1 + q0;
        // A step past either limit is dropped, so the last convergent accepted is kept.
        if (q2 > 1001000 || p2 > INT_MAX)
            break;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        if (x - a < 1e-12 || std::abs(double(p1) / double(q1) - fps) < 1e-12 * fps)
            break;
        x = 1.0 / (x - a);
    }
    if (q1 == 0)
        return { 0, 1 };
    long long g = std::gcd(p1, q1);
    return { p1 / g, q1 / g };
}

void append(std::vector<std::string>& args, std::initializer_list<std::string_view> items)
{
    for (auto item : items)
        args.emplace_back(item);
}

std::string h264_encoder(VideoBeginArgs const& request, std::string const& program)
{
    return request.gpu ? pick_h264_encoder(program) : "libx264";
}

bool hardware_prores(VideoBeginArgs const& request, std::string const& program)
{
    return request.gpu && has_prores_videotoolbox(program);
}

// "-c:v" ... up to the bitrate options, shared by MP4 and H.264 burn-in.
void append_h264(std::vector<std::string>& args, std::string const& encoder, VideoBeginArgs const& request, bool with_filter)
{
    append(args, { "-c:v", encoder, "-pix_fmt", "yuv420p" });
    // Burn-in passes false because its frames already leave the -filter_complex graph, so no -vf
    // chain is added for them.
    if (with_filter)
        append(args, { "-vf", BT709_FILTER });
    append(args, { "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709" });
    if (encoder == "h264_nvenc")
        append(args, { "-preset", "p1", "-tune", "ull" });
    else if (encoder == "libx264")
        append(args, { "-preset", "veryfast" });
    // A bitrate of 8 gives "-b:v 8M -maxrate 8M -bufsize 16M", a buffer that holds two seconds at
    // that rate. A zero, negative or absent bitrate leaves the encoder's own rate control.
    if (request.bitrateMbps && *request.bitrateMbps > 0) {
        auto rate = decimal_text(*request.bitrateMbps) + "M";
        append(args, { "-b:v", rate, "-maxrate", rate, "-bufsize", decimal_text(*request.bitrateMbps * 2) + "M" });
    }
}

// Checks a burn-in request and returns the colour tagging to add to the source's filter chain. The
// source must be set, must not resolve to the output file, and the probe must find a video stream
// in it. Streams with the smpte2084 or arib-std-b67 transfer are refused. Sources tagged smpte170m
// or bt470bg get no suffix; all others are tagged as BT.709.
std::expected<std::string, std::string> burn_colour_suffix(VideoBeginArgs const& request, std::string const& program)
{
    if (!request.source || request.source->empty())
        return std::unexpected("burn-in export needs a video loaded");
    if (same_file(request.outPath, *request.source))
        return std::unexpected("the output would overwrite the source video — pick another name or folder");
    auto line = video_stream_line(probe_media(program, *request.source));
    if (!line)
        return std::unexpected("the source file has no video track to burn into");
    if (line->find("smpte2084") != std::string::npos || line->find("arib-std-b67") != std::string::npos)
        return std::unexpected("HDR footage isn't supported for burn-in yet — export a transparent overlay instead");
    if (line->find("smpte170m") != std::string::npos || line->find("bt470bg") != std::string::npos)
        return std::string();
    return std::string(",setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709");
}

std::string seek_text(VideoBeginArgs const& request)
{
    // Seeks a quarter frame before sourceIn, so sourceIn 10 at 25 fps seeks to about 9.99. A
    // negative or NaN result, as when sourceIn is near 0 or fps is 0, becomes 0.
    double seek = request.sourceIn.value_or(0.0) - 0.25 / request.fps;
    if (std::isnan(seek) || seek < 0)
        seek = 0;
    return decimal_text(seek);
}

CommandLine copied_stream(VideoBeginArgs const& request, std::string const& rate)
{
    // Each packet is stamped with its frame number in units of 1/num seconds,
    // and the container keeps that time base, so the file plays at the rate
    // whatever timing the stream itself claims.
    Rational fraction = rate_fraction(rate, request.fps);
    // For "24000/1001" this gives setts=ts=N*1001:duration=1001:time_base=1/24000 and a track
    // timescale of 24000. For 12.5 the fraction is 25/2, so each packet lasts 2/25 s.
    std::string const timestamps = "setts=ts=N*" + std::to_string(fraction.den) + ":duration=" + std::to_string(fraction.den)
        + ":time_base=1/" + std::to_string(fraction.num);
    CommandLine line { {}, "copy" };
    auto& args = line.args;
    // Input is a raw H.264 elementary stream read from stdin, with audio dropped and the video
    // copied without re-encoding.
    append(args, { "-y", "-r", rate, "-f", "h264", "-i", "-", "-an", "-c:v", "copy" });
    // h264_metadata writes BT.709 into the stream's own colour fields, so that they agree with the
    // container flags added below.
    append(args, { "-bsf:v", timestamps + ",h264_metadata=colour_primaries=1:transfer_characteristics=1:matrix_coefficients=1" });
    append(args, { "-video_track_timescale", std::to_string(fraction.num) });
    append(args, { "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709" });
    // Only MP4 gets faststart; with no "-f" for the output, ffmpeg picks the container from
    // outPath.
    if (request.format == "mp4")
        append(args, { "-movflags", "+faststart" });
    args.push_back(request.outPath);
    return line;
}

}

std::expected<CommandLine, std::string> build_command_line(VideoBeginArgs const& request, std::string const& program)
{
    std::string const rate = ffmpeg_rate(request.fps);
    // Encoded requests skip the format check entirely and always take the copy path.
    if (request.encoded)
        return copied_stream(request, rate);

    std::string colour_suffix;
    if (request.format == "burn") {
        auto suffix = burn_colour_suffix(request, program);
        if (!suffix)
            return std::unexpected(suffix.error());
        colour_suffix = *suffix;
    } else if (request.format != "mp4" && request.format != "mov" && request.format != "webm") {
        return std::unexpected("unsupported video format: " + request.format);
    }

    CommandLine line;
    auto& args = line.args;
    std::string const size = std::to_string(request.width) + "x" + std::to_string(request.height);
    // Input 0 is raw RGBA frames of width×height at the rate, read from stdin.
    append(args, { "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r", rate, "-i", "-" });

    if (request.format == "mp4") {
        line.codec = h264_encoder(request, program);
        args.emplace_back("-an");
        append_h264(args, line.codec, request, true);
        append(args, { "-movflags", "+faststart" });
    } else if (request.format == "mov") {
        args.emplace_back("-an");
        if (hardware_prores(request, program)) {
            line.codec = "prores_videotoolbox";
            // The fast hardware path hands over 8-bit BGRA; otherwise ayuv64le carries 16-bit
            // components, alpha included.
            append(args, { "-vf", BT709_FILTER, "-c:v", "prores_videotoolbox", "-profile:v", "4444", "-pix_fmt", request.proresFast ? "bgra" : "ayuv64le" });
        } else {
            line.codec = "prores_ks";
            append(args, { "-vf", BT709_FILTER, "-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-threads", "0" });
        }
    } else if (request.format == "webm") {
        // yuva420p keeps the alpha channel. The bitrate is fixed at 12M whatever bitrateMbps says.
        line.codec = "libvpx-vp9";
        append(args, { "-an", "-vf", BT709_FILTER, "-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-b:v", "12M", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-threads", "0" });
    } else {
        std::string const w = std::to_string(request.width);
        std::string const h = std::to_string(request.height);
        // The source (input 1) is resampled to the rate and stretched to square pixels with an
        // even width. It is then fitted inside width×height, centred by padding, tagged, and has
        // the RGBA frames laid over it; shortest=1 ends at whichever input ends first.
        std::string const graph = "[1:v]fps=" + rate + ":start_time=0,scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=" + w + ":" + h
            + ":force_original_aspect_ratio=decrease,pad=" + w + ":" + h + ":-1:-1,setsar=1" + colour_suffix + "[bg];[bg][0:v]overlay=shortest=1[v]";
        // Audio comes from the source's first audio stream when there is one (the trailing "?"
        // makes it optional) and is encoded to AAC.
        append(args, { "-ss", seek_text(request), "-i", *request.source, "-filter_complex", graph, "-map", "[v]", "-map", "1:a:0?", "-c:a", "aac", "-b:a", "192k", "-shortest" });
        // A "mov" container gives ProRes HQ without alpha; any other value, or none, gives H.264.
        if (request.burnContainer && *request.burnContainer == "mov") {
            if (hardware_prores(request, program)) {
                line.codec = "prores_videotoolbox";
                append(args, { "-c:v", "prores_videotoolbox", "-profile:v", "hq", "-pix_fmt", "p210le" });
            } else {
                line.codec = "prores_ks";
                append(args, { "-c:v", "prores_ks", "-profile:v", "hq", "-pix_fmt", "yuv422p10le", "-threads", "0" });
            }
        } else {
            line.codec = h264_encoder(request, program);
            append_h264(args, line.codec, request, false);
        }
    }
    args.push_back(request.outPath);
    return line;
}

}
