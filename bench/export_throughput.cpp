// Export throughput: frames per second through video_write into a reader that
// only reads, PNG sequences, and a real encode against ffmpeg reading the same
// raw frames from a file.

#include "export/export_commands.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libdeflate.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace tl;

namespace {

// An overlay-like frame: mostly transparent, a few opaque gauge panels.
std::string overlay_frame(uint32_t width, uint32_t height, int index)
{
    // The buffer starts all zero, so every pixel outside the six panels is fully transparent; its
    // size is width × height × 4 bytes, 8,294,400 at 1920×1080.
    std::string rgba(size_t(width) * height * 4, '\0');
    for (int panel = 0; panel < 6; ++panel) {
        // Panels start a sixth of the width apart with a 10-pixel inset, and odd panels sit a
        // fifth of the height higher, so at 1080p panel 0 starts at y 810 and panel 1 at y 594.
        uint32_t x0 = (panel * width) / 6 + 10, y0 = height - height / 4 - (panel % 2) * height / 5;
        // Both loops stop at the frame edge as well as at the panel's extent (an eighth of the
        // width by a sixth of the height), so a panel near the right or bottom is clipped instead
        // of written past the buffer.
        for (uint32_t y = y0; y < y0 + height / 6 && y < height; ++y) {
            for (uint32_t x = x0; x < x0 + width / 8 && x < width; ++x) {
                size_t at = (size_t(y) * width + x) * 4;
                // Red depends on the frame index, so frames with different indices differ in
                // content and deflate to different lengths.
                rgba[at] = char((x + index) & 0xff);
                rgba[at + 1] = char((y * 3) & 0xff);
                rgba[at + 2] = char(180);
                // Alpha is 255 except where x·y + index is a multiple of 97, which gets 128, so
                // each panel holds a few partly transparent pixels.
                rgba[at + 3] = char((x * y + index) % 97 == 0 ? 128 : 255);
            }
        }
    }
    return rgba;
}

// CPU seconds of the whole process (all pool threads), less sensitive than
// wall time to a busy machine.
double process_cpu_seconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // User and system time are summed for the whole process, so work on any thread counts;
    // microseconds are added before dividing, e.g. 1 s 600,000 µs user plus 0 s 700,000 µs system
    // gives 2.3 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One request's worth of frames: the deflated frames back to back in body, their compressed sizes
// as a comma-separated list in lens, rawlen the total uncompressed bytes, and frames the count.
struct Batch {
    std::string body;
    std::string lens;
    uint64_t rawlen = 0;
    int frames = 0;
};

Batch make_batch(uint32_t width, uint32_t height, int frames)
{
    Batch batch;
    // Level 1 compression; one compressor serves every frame and is freed once after the loop.
    auto* compressor = libdeflate_alloc_compressor(1);
    for (int i = 0; i < frames; ++i) {
        auto frame = overlay_frame(width, height, i);
        // The output is first sized to the compressor's worst-case bound, then shrunk to the bytes
        // actually written.
        std::string packed(libdeflate_deflate_compress_bound(compressor, frame.size()), '\0');
        packed.resize(libdeflate_deflate_compress(compressor, frame.data(), frame.size(), packed.data(), packed.size()));
        // Only the first length goes without a comma, so frames of 100, 90 and 95 bytes give
        // "100,90,95".
        batch.lens += (i ? "," : "") + std::to_string(packed.size());
        batch.body += packed;
        // For eight 1080p frames rawlen ends at 8 × 8,294,400 = 66,355,200.
        batch.rawlen += frame.size();
    }
    libdeflate_free_compressor(compressor);
    batch.frames = frames;
    return batch;
}

RawBodyRequest write_request(Batch const& batch)
{
    // The body is the concatenated deflated frames; "rawlen" and "lens" pass the total raw size
    // and each frame's compressed size as text.
    return { batch.body, { { "rawlen", std::to_string(batch.rawlen) }, { "lens", batch.lens } } };
}

fs::path scratch()
{
    // The directory is made once, on the first call, by mkdtemp replacing the X's; every later
    // call returns that same path, and main removes it after all benchmarks have run.
    static fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tl-bench-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    return dir;
}

std::string script(std::string const& name, std::string const& body)
{
    auto path = scratch() / name;
    // The stream is a temporary, so the script is flushed and closed before its permissions
    // change.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    // owner_all makes the script executable by its owner and replaces any other permission bits.
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// Every export in this file is a 30 fps MP4 of the given size written to the given path.
VideoBeginArgs mp4_request(uint32_t width, uint32_t height, std::string out)
{
    VideoBeginArgs args;
    args.width = width;
    args.height = height;
    args.fps = 30;
    args.outPath = std::move(out);
    args.format = "mp4";
    return args;
}

// Raw frames into ffmpeg that demuxes them and throws them away (or into a
// plain reader when `ffmpeg_reads` is false).
void ingestion(benchmark::State& state, uint32_t width, uint32_t height, bool ffmpeg_reads)
{
    // Either script stands in for ffmpeg through TESSALOOM_FFMPEG: one execs ffmpeg decoding raw
    // RGBA from stdin into the null output, taking the frame size from its seventh argument; the
    // other only drains stdin.
    auto reader = ffmpeg_reads
        ? script("null-ffmpeg", "exec ffmpeg -hide_banner -loglevel error -f rawvideo -pix_fmt rgba -s \"$7\" -r 30 -i - -f null -\n")
        : script("cat-ffmpeg", "exec cat > /dev/null\n");
    ::setenv("TESSALOOM_FFMPEG", reader.c_str(), 1);
    // As many frames as the export driver puts in a batch: at most 8, within 128 MiB.
    int const per_batch = int(std::max<uint64_t>(1, std::min<uint64_t>(8, (uint64_t(128) << 20) / (uint64_t(width) * height * 4))));
    // At 1080p 128 MiB holds 16 frames of 8,294,400 bytes, capped to 8; at 4K a frame is
    // 33,177,600 bytes, so 4 fit.
    auto batch = make_batch(width, height, per_batch);
    VideoState video;
    // If the export cannot start, the benchmark is skipped instead of timing nothing.
    if (!video_begin(video, mp4_request(width, height, (scratch() / "null.mp4").string()))) {
        state.SkipWithError("video_begin failed");
        return;
    }
    // The same request is sent on every iteration, so each iteration pushes one identical batch.
    auto request = write_request(batch);
    int64_t frames = 0;
    // CPU time is taken around the whole loop, so cpu_ms_per_frame averages over every frame
    // written, including work on other threads.
    double const cpu_before = process_cpu_seconds();
    for (auto _ : state) {
        // On the first failed write the error text is reported and the loop stops; frames counts
        // only batches that succeeded.
        if (auto written = video_write(video, request); !written) {
            state.SkipWithError(written.error().c_str());
            break;
        }
        frames += batch.frames;
    }
    // Taken before video_end, so finishing the export is not charged to the frames.
    state.counters["cpu_ms_per_frame"] = (process_cpu_seconds() - cpu_before) * 1000 / double(frames);
    (void)video_end(video);
    // kIsRate divides the frame count by the measured time; with UseRealTime that is wall time,
    // giving frames per second.
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// Comparing the ffmpeg and plain readers at one size separates ffmpeg's demuxing from what
// video_write itself costs.
void BM_ingest_1080p_ffmpeg_null(benchmark::State& state) { ingestion(state, 1920, 1080, true); }
void BM_ingest_4k_ffmpeg_null(benchmark::State& state) { ingestion(state, 3840, 2160, true); }
void BM_ingest_1080p_plain_reader(benchmark::State& state) { ingestion(state, 1920, 1080, false); }
void BM_ingest_4k_plain_reader(benchmark::State& state) { ingestion(state, 3840, 2160, false); }

// The reader's own ceiling: ffmpeg's null output fed from a file.
void peer_ffmpeg_null_from_file(benchmark::State& state, uint32_t width, uint32_t height, int count)
{
    // The file holds count frames cycling through eight frame indices, written once before timing.
    auto raw_file = scratch() / "null-frames.rgba";
    {
        std::ofstream raw(raw_file, std::ios::binary);
        for (int i = 0; i < count; ++i) {
            auto frame = overlay_frame(width, height, i % 8);
            raw.write(frame.data(), std::streamsize(frame.size()));
        }
    }
    std::string const size = std::to_string(width) + "x" + std::to_string(height);
    // The same ffmpeg arguments as the null reader script, reading the file instead of stdin; the
    // cat that follows reads it once so timed runs find it in the page cache.
    std::string const command = "ffmpeg -hide_banner -loglevel error -f rawvideo -pix_fmt rgba -s " + size + " -r 30 -i '" + raw_file.string() + "' -f null -";
    (void)std::system(("cat '" + raw_file.string() + "' > /dev/null").c_str());
    int64_t frames = 0;
    for (auto _ : state) {
        // Any nonzero exit status from the shell skips the benchmark.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        // Each iteration decodes all count frames, 96 at 1080p and 48 at 4K.
        frames += count;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    fs::remove(raw_file);
}

void BM_peer_ffmpeg_null_from_file_1080p(benchmark::State& state) { peer_ffmpeg_null_from_file(state, 1920, 1080, 96); }
void BM_peer_ffmpeg_null_from_file_4k(benchmark::State& state) { peer_ffmpeg_null_from_file(state, 3840, 2160, 48); }

void BM_png_1080p(benchmark::State& state)
{
    auto batch = make_batch(1920, 1080, 8);
    auto dir = scratch() / "png";
    // Each iteration asks write_frames_rgba for the same eight 1080p frames with unchanged
    // parameters and directory.
    RawBodyRequest request { batch.body,
        { { "dir", dir.string() }, { "prefix", "f" }, { "start", "1" }, { "count", "8" }, { "width", "1920" }, { "height", "1080" }, { "pad", "5" }, { "lens", batch.lens } } };
    int64_t frames = 0;
    double const cpu_before = process_cpu_seconds();
    for (auto _ : state) {
        if (auto written = write_frames_rgba(request); !written) {
            state.SkipWithError(written.error().c_str());
            break;
        }
        frames += batch.frames;
    }
    state.counters["cpu_ms_per_frame"] = (process_cpu_seconds() - cpu_before) * 1000 / double(frames);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// The same libx264 export twice: fed by video_write, and by ffmpeg reading the
// raw frames from a file with otherwise the same arguments.
void BM_end_to_end_1080p_mp4(benchmark::State& state)
{
    constexpr int batches = 8;
    auto batch = make_batch(1920, 1080, 8);
    auto raw_file = scratch() / "frames.rgba";
    {
        // The file holds the same 64 frames video_write receives, batch by batch, since both use
        // indices 0 to 7, so both encodes see identical pixels.
        std::ofstream raw(raw_file, std::ios::binary);
        for (int b = 0; b < batches; ++b)
            for (int i = 0; i < 8; ++i) {
                auto frame = overlay_frame(1920, 1080, i);
                raw.write(frame.data(), std::streamsize(frame.size()));
            }
    }
    // Records the arguments once so the file run can reuse them.
    auto args_file = scratch() / "args";
    // The wrapper writes each argument it receives on its own line into the args file, then execs
    // ffmpeg with them, so the native encode still runs while its exact command line is captured.
    auto wrapper = script("tee-ffmpeg", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args_file.string() + "'\nexec ffmpeg -hide_banner -loglevel error \"$@\"\n");
    ::setenv("TESSALOOM_FFMPEG", wrapper.c_str(), 1);
    auto request = write_request(batch);
    // Reads the file once so that neither run pays for the page cache.
    (void)std::system(("cat '" + raw_file.string() + "' > /dev/null").c_str());
    // Wall-clock totals summed over iterations for the native export, ffmpeg from the file, and
    // ffmpeg fed by cat through a pipe.
    double native_seconds = 0, file_seconds = 0, pipe_seconds = 0;
    for (auto _ : state) {
        // The native time spans video_begin to video_end, so starting and finishing the export
        // count too.
        auto started = std::chrono::steady_clock::now();
        VideoState video;
        if (!video_begin(video, mp4_request(1920, 1080, (scratch() / "e2e.mp4").string()))) {
            state.SkipWithError("video_begin failed");
            return;
        }
        // Write results are not checked here; only video_end's result can skip the benchmark.
        for (int b = 0; b < batches; ++b)
            (void)video_write(video, request);
        if (auto end = video_end(video); !end) {
            state.SkipWithError(end.error().c_str());
            return;
        }
        native_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        std::string command = "ffmpeg -hide_banner -loglevel error";
        std::string pipe_command = command;
        std::ifstream in(args_file);
        // Every recorded argument is single-quoted; each one equal to "-" becomes the raw file's
        // path for the file run but stays for the pipe run, so the two commands differ only in
        // their input.
        for (std::string arg; std::getline(in, arg);) {
            pipe_command += " '" + arg + "'";
            if (arg == "-")
                arg = raw_file.string();
            command += " '" + arg + "'";
        }
        started = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg from file failed");
            return;
        }
        file_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        // The same through a plain pipe: what any pipe costs ffmpeg.
        std::string piped = "cat '" + raw_file.string() + "' | " + pipe_command;
        started = std::chrono::steady_clock::now();
        if (std::system(piped.c_str()) != 0) {
            state.SkipWithError("ffmpeg from a pipe failed");
            return;
        }
        pipe_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    // Each run encodes 8 × 8 = 64 frames, 256 over the four iterations.
    double const frames = double(batches * 8) * double(state.iterations());
    state.counters["native_fps"] = frames / native_seconds;
    state.counters["file_fps"] = frames / file_seconds;
    state.counters["pipe_fps"] = frames / pipe_seconds;
    // A ratio above 1 means ffmpeg reading the file took longer than the native export.
    state.counters["ratio"] = file_seconds / native_seconds;
}

}

// Ingestion and PNG cases repeat for at least the given seconds, while the peer and end-to-end
// cases run a fixed 3 or 4 iterations.
BENCHMARK(BM_ingest_1080p_ffmpeg_null)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_ingest_4k_ffmpeg_null)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_ingest_1080p_plain_reader)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_ingest_4k_plain_reader)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_peer_ffmpeg_null_from_file_1080p)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_peer_ffmpeg_null_from_file_4k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_png_1080p)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_end_to_end_1080p_mp4)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
// Written out instead of BENCHMARK_MAIN so the scratch directory is removed after every benchmark;
// the error_code overload keeps a failed removal from throwing.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(scratch(), ignored);
}
