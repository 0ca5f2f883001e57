/*
 * Drives whole export sessions through the system's ffmpeg and reads results back with ffprobe.
 * export_frames is the common path: video_begin on a fresh VideoState picks the codec and returns
 * its name, video_write takes deflated batches of three frames with rawlen and lens headers, and
 * video_end finishes; the first error ends it. Other tests push an already encoded H.264
 * bytestream through video_write_raw, check the failure path, and check video_fps and
 * video_time_span on generated clips and a fixture.
 */
#include "export_test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace tl;
using namespace tl::testing;

// These run the system's ffmpeg and check its outputs with ffprobe.

namespace {

constexpr uint32_t W = 64;
constexpr uint32_t H = 48;

// Left half transparent, right half a half-opaque colour that moves per frame.
std::string overlay_frame(int index)
{
    // The right half's alpha of 128 is what the mov and webm tests expect to survive decoding, and
    // green rises by 10 per frame index.
    std::string rgba(size_t(W) * H * 4, '\0');
    for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = W / 2; x < W; ++x) {
            size_t at = (size_t(y) * W + x) * 4;
            rgba[at] = char(200);
            rgba[at + 1] = char(40 + index * 10);
            rgba[at + 2] = char(90);
            rgba[at + 3] = char(128);
        }
    }
    return rgba;
}

std::map<std::string, std::string> probe(std::string const& path, std::string const& stream = "v:0")
{
    // stream picks the ffprobe stream, "v:0" or "a:0"; -count_frames decodes the stream so
    // nb_read_frames is filled, and stream tags come back as TAG:alpha_mode. A key ffprobe did not
    // print reads as an empty string through operator[].
    auto text = shell_output("ffprobe -v error -select_streams " + stream
        + " -count_frames -show_entries stream=codec_name,profile,pix_fmt,width,height,nb_read_frames,r_frame_rate,color_primaries:stream_tags=alpha_mode -of default=nw=1 "
        + shell_quoted(path));
    std::map<std::string, std::string> fields;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

double format_duration(std::string const& path)
{
    // csv=p=0 prints only the number; atof gives 0 for empty output.
    return std::atof(shell_output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + shell_quoted(path)).c_str());
}

VideoBeginArgs request(std::string format, std::string out, double fps = 10)
{
    return begin_request(W, H, fps, std::move(format), std::move(out));
}

// Streams `frames` overlay frames in batches of three and ends the session.
std::expected<std::string, std::string> export_frames(VideoBeginArgs const& args, int frames)
{
    VideoState state;
    auto codec = video_begin(state, args);
    // A begin error is returned unchanged and no frames are written.
    if (!codec)
        return codec;
    // For 7 frames the batches are 0-2, 3-5 and 6; rawlen is frames x 64 x 48 x 4, so 36864 for a
    // full batch and 12288 for the lone last frame.
    for (int first = 0; first < frames; first += 3) {
        std::vector<std::string> batch_frames;
        for (int i = first; i < std::min(frames, first + 3); ++i)
            batch_frames.push_back(overlay_frame(i));
        auto batch = make_batch(batch_frames);
        auto rawlen = std::to_string(batch_frames.size() * W * H * 4);
        if (auto written = video_write(state, raw_request(batch.body, { { "rawlen", rawlen }, { "lens", batch.lens } })); !written)
            return std::unexpected(written.error());
    }
    if (auto end = video_end(state); !end)
        return std::unexpected(end.error());
    // On success the codec name from video_begin is the result the tests compare.
    return codec;
}

// The alpha of one pixel of the first frame, decoded by ffmpeg.
int decoded_alpha(std::string const& path, uint32_t x, uint32_t y, std::string const& decoder = "")
{
    // decoder goes before -i so it chooses the decoder for the input; only the first frame is
    // decoded.
    auto rgba = shell_output("ffmpeg -v error " + decoder + " -i " + shell_quoted(path) + " -frames:v 1 -f rawvideo -pix_fmt rgba - 2>/dev/null");
    size_t at = (size_t(y) * W + x) * 4 + 3;
    // -1 when ffmpeg produced too few bytes, so a failed decode fails the assertion instead of
    // reading past the string.
    return at < rgba.size() ? static_cast<unsigned char>(rgba[at]) : -1;
}

}

TEST(RealFfmpeg, mp4_is_h264_at_the_rate_and_size_asked)
{
    TempDir dir;
    auto out = dir / "clip.mp4";
    auto codec = export_frames(request("mp4", out, 29.97), 7);
    ASSERT_TRUE(codec) << codec.error();
    EXPECT_EQ(*codec, "libx264");
    auto info = probe(out);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["pix_fmt"], "yuv420p");
    EXPECT_EQ(info["width"], "64");
    EXPECT_EQ(info["height"], "48");
    EXPECT_EQ(info["nb_read_frames"], "7");
    // 29.97 fps is expected back as the exact rate 30000/1001.
    EXPECT_EQ(info["r_frame_rate"], "30000/1001");
    EXPECT_EQ(info["color_primaries"], "bt709");
}

// No graphics hardware here: every listed hardware encoder fails its test encode.
TEST(RealFfmpeg, hardware_h264_falls_back_to_libx264)
{
    TempDir dir;
    auto args = request("mp4", dir / "gpu.mp4");
    args.gpu = true;
    auto codec = export_frames(args, 2);
    ASSERT_TRUE(codec) << codec.error();
    // The fallback shows only in the returned codec name; the file is still H.264.
    EXPECT_EQ(*codec, "libx264");
    EXPECT_EQ(probe(args.outPath)["codec_name"], "h264");
}

TEST(RealFfmpeg, mov_is_prores_4444_and_keeps_alpha)
{
    TempDir dir;
    auto out = dir / "overlay.mov";
    auto codec = export_frames(request("mov", out), 4);
    ASSERT_TRUE(codec) << codec.error();
    EXPECT_EQ(*codec, "prores_ks");
    auto info = probe(out);
    EXPECT_EQ(info["codec_name"], "prores");
    EXPECT_EQ(info["profile"], "4444");
    EXPECT_TRUE(info["pix_fmt"].starts_with("yuva444p")) << info["pix_fmt"];
    EXPECT_EQ(info["nb_read_frames"], "4");
    // (2,2) is in the transparent left half and (W-2,2) in the right half; 2 levels of slack allow
    // for the ProRes encode.
    EXPECT_EQ(decoded_alpha(out, 2, 2), 0);
    EXPECT_NEAR(decoded_alpha(out, W - 2, 2), 128, 2);
}

TEST(RealFfmpeg, webm_is_vp9_with_alpha)
{
    TempDir dir;
    auto out = dir / "overlay.webm";
    auto codec = export_frames(request("webm", out), 5);
    ASSERT_TRUE(codec) << codec.error();
    EXPECT_EQ(*codec, "libvpx-vp9");
    auto info = probe(out);
    EXPECT_EQ(info["codec_name"], "vp9");
    EXPECT_EQ(info["TAG:alpha_mode"], "1");
    EXPECT_EQ(info["nb_read_frames"], "5");
    // VP9 alpha is checked with 8 levels of slack either way.
    EXPECT_LT(decoded_alpha(out, 2, 2, "-c:v libvpx-vp9"), 8);
    EXPECT_NEAR(decoded_alpha(out, W - 2, 2, "-c:v libvpx-vp9"), 128, 8);
}

TEST(RealFfmpeg, burn_in_lays_the_overlay_on_the_source_and_keeps_its_audio)
{
    TempDir dir;
    auto source = dir / "source.mp4";
    shell_output("ffmpeg -v error -y -f lavfi -i testsrc=s=128x96:r=25:d=3 -f lavfi -i sine=d=3 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "
        + shell_quoted(source) + " 2>&1");
    ASSERT_TRUE(fs::exists(source));
    auto args = request("burn", dir / "burned.mp4");
    args.source = source;
    // With 6 frames at 10 fps the export covers 0.6 s starting at 1, well inside the 3 s source.
    args.sourceIn = 1;
    auto codec = export_frames(args, 6);
    ASSERT_TRUE(codec) << codec.error();
    EXPECT_EQ(*codec, "libx264");
    auto video = probe(args.outPath);
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], "64");
    EXPECT_EQ(video["nb_read_frames"], "6");
    EXPECT_EQ(probe(args.outPath, "a:0")["codec_name"], "aac");

    // The same burn request switches to a mov container, which is expected as 10-bit 4:2:2 ProRes
    // rather than the 4444 of the overlay mov export.
    args.burnContainer = "mov";
    args.outPath = dir / "burned.mov";
    codec = export_frames(args, 3);
    ASSERT_TRUE(codec) << codec.error();
    EXPECT_EQ(*codec, "prores_ks");
    auto mov = probe(args.outPath);
    EXPECT_EQ(mov["codec_name"], "prores");
    EXPECT_EQ(mov["pix_fmt"], "yuv422p10le");

    // A file with no picture in it is refused before ffmpeg starts.
    auto audio_only = dir / "audio.m4a";
    shell_output("ffmpeg -v error -y -f lavfi -i sine=d=1 -c:a aac " + shell_quoted(audio_only) + " 2>&1");
    args.source = audio_only;
    args.outPath = dir / "never.mp4";
    EXPECT_EQ(export_frames(args, 1).error(), "the source file has no video track to burn into");
}

TEST(RealFfmpeg, a_copied_stream_plays_at_the_export_rate)
{
    TempDir dir;
    // 60 frames of 64x48 testsrc as an Annex B H.264 bytestream on stdout, with no container
    // around it.
    auto stream = shell_output("ffmpeg -v error -f lavfi -i testsrc=s=64x48:r=30 -frames:v 60 -c:v libx264 -bsf:v h264_mp4toannexb -f h264 - 2>/dev/null");
    ASSERT_GT(stream.size(), 1000u);
    for (double fps : { 30.0, 29.97, 12.5 }) {
        auto out = dir / ("copy-" + std::to_string(fps) + ".mp4");
        VideoState state;
        auto args = request("mp4", out, fps);
        args.encoded = true;
        ASSERT_EQ(video_begin(state, args).value_or("failed"), "copy");
        // Slices are cut every 4096 bytes with no regard to the stream's structure.
        for (size_t at = 0; at < stream.size(); at += 4096)
            ASSERT_TRUE(video_write_raw(state, raw_request(stream.substr(at, 4096), {})));
        auto end = video_end(state);
        ASSERT_TRUE(end) << end.error();
        EXPECT_EQ(probe(out)["nb_read_frames"], "60");
        // Duration must equal frames / fps within half a frame: 2 s at 30, about 2.002 s at 29.97,
        // 4.8 s at 12.5.
        EXPECT_NEAR(format_duration(out), 60 / fps, 0.5 / fps) << fps;
    }
}

TEST(RealFfmpeg, ffmpeg_failure_removes_the_output_and_quotes_it)
{
    TempDir dir;
    auto args = request("mp4", dir / "odd.mp4");
    args.width = 63; // yuv420p needs an even width
    auto result = export_frames(args, 2);
    ASSERT_FALSE(result);
    // The error opens with the exit status on its own line; what follows it is not checked.
    EXPECT_TRUE(result.error().starts_with("ffmpeg exited with exit code: 1\n")) << result.error();
    // A failed export must not leave a partial file at the output path.
    EXPECT_FALSE(fs::exists(args.outPath));
}

TEST(VideoProbing, frame_rate_from_the_stream_line)
{
    TempDir dir;
    auto clip = dir / "clip.mp4";
    shell_output("ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:r=30000/1001:d=1 -c:v libx264 " + shell_quoted(clip) + " 2>&1");
    // A 30000/1001 stream compares equal to exactly 29.97, while a missing file and an audio-only
    // file give an empty optional rather than an error.
    EXPECT_EQ(video_fps(clip).value(), 29.97);
    EXPECT_EQ(video_fps(dir / "missing.mp4").value(), std::nullopt);
    auto audio = dir / "audio.m4a";
    shell_output("ffmpeg -v error -y -f lavfi -i sine=d=1 -c:a aac " + shell_quoted(audio) + " 2>&1");
    EXPECT_EQ(video_fps(audio).value(), std::nullopt);
    // value_or(0) turns a missing rate into a clear mismatch.
    EXPECT_NEAR(video_fps(TESSALOOM_FIXTURES "/gopro/karma.mp4").value().value_or(0), 29.97, 1e-9);
}

TEST(VideoProbing, time_span_from_the_movie_header)
{
    TempDir dir;
    auto karma = video_time_span(TESSALOOM_FIXTURES "/gopro/karma.mp4").value();
    ASSERT_TRUE(karma);
    EXPECT_EQ(karma->first, 1492457277.0); // 2017-04-17T19:27:57Z
    EXPECT_NEAR(karma->second, 12.078733, 0.001);

    auto clip = dir / "clip.mov";
    shell_output("ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:r=10:d=2 -metadata creation_time=2024-05-01T10:00:00Z -c:v libx264 " + shell_quoted(clip) + " 2>&1");
    auto span = video_time_span(clip).value();
    ASSERT_TRUE(span);
    // The Unix-time value of the creation_time passed to ffmpeg above.
    EXPECT_EQ(span->first, 1714557600.0);
    EXPECT_NEAR(span->second, 2.0, 0.05);

    // No creation time: ffmpeg writes 0.
    auto plain = dir / "plain.mp4";
    shell_output("ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v libx264 " + shell_quoted(plain) + " 2>&1");
    EXPECT_EQ(video_time_span(plain).value(), std::nullopt);
    auto webm = dir / "clip.webm";
    shell_output("ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v libvpx-vp9 " + shell_quoted(webm) + " 2>&1");
    // A webm yields an empty optional, not an error.
    EXPECT_EQ(video_time_span(webm).value(), std::nullopt);
    EXPECT_EQ(video_time_span(dir / "missing.mp4").value(), std::nullopt);
}
