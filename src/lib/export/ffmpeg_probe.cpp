/*
 * Asks an ffmpeg program which encoders it has and picks an H.264 encoder from them. The encoder
 * listing is cached for the whole process after its first successful run. pick_h264_encoder runs
 * the hardware test encodes against that listing at most once per process and keeps the first
 * candidate that works. Every ffmpeg run here is bounded by the same time limit.
 */
#include "export/ffmpeg_probe.h"

#include "base/utf8.h"

#include "export/child_process.h"
#include "export/export_commands.h"
#include "export/ffmpeg_locate.h"

#include <array>
#include <mutex>
#include <optional>

namespace tl {

using namespace std::chrono_literals;

// Runs that report on ffmpeg itself must not hang an export on a wedged
// driver or program.
static constexpr auto probe_time_limit = 20s;

namespace {

struct EncoderList {
    std::mutex mutex;
    std::optional<std::string> text;
};

EncoderList& encoder_list()
{
    static EncoderList list;
    return list;
}

struct GpuChoice {
    std::once_flag once;
    std::string name;
};

GpuChoice& gpu_h264_choice()
{
    static GpuChoice choice;
    return choice;
}

}

std::string ffmpeg_encoders(std::string const& program)
{
    auto& list = encoder_list();
    {
        // The lock is released while ffmpeg runs, so two first callers may both run it; the first
        // to finish stores its text, and the other returns that stored copy.
        std::lock_guard lock(list.mutex);
        if (list.text)
            return *list.text;
    }
    auto run = run_captured(program, { "-hide_banner", "-encoders" }, { .out = Stdio::Pipe }, probe_time_limit);
    // A failed, timed-out or unsuccessful run is not cached, so the next call tries again.
    if (!run || run->timed_out || !run->status.success())
        return {};
    std::lock_guard lock(list.mutex);
    if (!list.text)
        list.text = utf8_lossy(run->out, Utf8Replacement::PerInvalidRun);
    return *list.text;
}

bool has_prores_videotoolbox(std::string const& program)
{
    return ffmpeg_encoders(program).find("prores_videotoolbox") != std::string::npos;
}

std::string probe_gpu_h264(std::string const& encoder_list, std::string const& program)
{
    // Tried in this order. The first whose name appears in the listing and whose test encode
    // succeeds wins; the substring search also matches a name inside a longer one.
    static constexpr std::array<char const*, 4> candidates { "h264_nvenc", "h264_qsv", "h264_amf", "h264_videotoolbox" };
    for (char const* candidate : candidates) {
        if (encoder_list.find(candidate) == std::string::npos)
            continue;
        // One frame of a 256x256 synthetic colour source is encoded to the null muxer: enough to
        // show that the encoder opens on this machine, without writing a file.
        auto run = run_captured(program,
            { "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "color=s=256x256:r=1", "-frames:v", "1", "-c:v", candidate, "-f", "null", "-" },
            {}, probe_time_limit);
        if (run && !run->timed_out && run->status.success())
            return candidate;
    }
    return "libx264";
}

std::string pick_h264_encoder(std::string const& program)
{
    auto list = ffmpeg_encoders(program);
    if (list.empty())
        return "libx264";
    auto& choice = gpu_h264_choice();
    // Reached only with a non-empty list. Once set, the choice stands for the rest of the process,
    // even when a later call passes another program.
    std::call_once(choice.once, [&] { choice.name = probe_gpu_h264(list, program); });
    return choice.name;
}

std::expected<bool, std::string> ffmpeg_available()
{
    auto run = run_captured(ffmpeg_path(), { "-version" }, { .out = Stdio::Pipe, .err = Stdio::Pipe }, probe_time_limit);
    // True when ffmpeg started and finished within the limit, whatever its exit status; false
    // otherwise, and never an error value.
    return run.has_value() && !run->timed_out;
}

}
