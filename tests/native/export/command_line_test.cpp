/*
 * Tests how video export builds and launches ffmpeg. This covers output path validation,
 * frame-rate text, exact argument lists, burn-in checks, encoder probing and its per-process
 * cache, locating the program, and the install hint. Golden creates a temporary folder holding a
 * script that stands in for ffmpeg. The script answers the probe call with a fixed stream line and
 * otherwise writes each argument on its own line to a file. FfmpegOverride points program lookup
 * at that script. run calls video_begin then video_end and returns the recorded arguments.
 */
#include "export/export_command_line.h"
#include "export/ffmpeg_locate.h"
#include "export/ffmpeg_probe.h"
#include "export/install_hint.h"
#include "export/media_probe.h"
#include "export_test_support.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::testing;

TEST(OutputPath, follows_the_name_rules)
{
    struct Case {
        char const* path;
        bool valid;
    } const cases[] = {
        { "C:\\out\\clip.mp4", true },
        { "C:\\out\\..\\clip.mp4", false },
        { "C:\\out\\clip?.mp4", false },
        { "/out/clip.mp4", true },
        { "/out/../clip.mp4", false },
        { "out/clip.mp4 ", false },
        { "out/clip.", false },
        { "out/cl:ip.mp4", false },
        { "out/a<b.mp4", false },
        { "out/a|b.mp4", false },
        { "out/a*b.mp4", false },
        { "out/a\"b.mp4", false },
        { "out/AUX.final.mp4", false },
        { "out/AUXILIARY.mp4", true },
        { "out/nul.mp4", false },
        { "out/Com3.mov", false },
        { "out/LPT9", false },
        { "out/COM0.mp4", true },
        { "out/console.mp4", true },
        { "fol\tder/clip.mp4", false },
        { "folder/clip\x7f.mp4", false },
        { "folder/clip\xc2\x85.mp4", false },
        { "f\xc3\xa9te/clip \xe2\x9c\x93.mp4", true },
        { "", true },
        { "/", true },
        { "my: folder/clip.mp4", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(validate_output_path(c.path), c.valid) << c.path;
}

TEST(RateText, snaps_ntsc_rates_and_writes_the_rest_plainly)
{
    struct Case {
        double fps;
        char const* text;
    } const cases[] = {
        { 29.97, "30000/1001" }, { 29.961, "30000/1001" }, { 29.96, "29.96" }, { 25.0, "25" }, { 12.5, "12.5" },
        { 23.9, "23.9" }, { 23.976, "24000/1001" }, { 59.94, "60000/1001" }, { 119.88, "120000/1001" }, { 47.952, "48000/1001" },
        { 30, "30" }, { 1e30, "9223372036854775807" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(ffmpeg_rate(c.fps), c.text) << c.fps;
    EXPECT_EQ(decimal_text(8), "8");
    EXPECT_EQ(decimal_text(12.5), "12.5");
    EXPECT_EQ(decimal_text(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(decimal_text(1e21), "1000000000000000000000");
}

namespace {

std::string const bt709 = std::string(BT709_FILTER);

struct Golden {
    TempDir dir;
    std::string program;
    std::string out_path;
    FfmpegOverride use;

    Golden()
        : program(write_script(dir.path() / "fake-ffmpeg",
            "if [ \"$1\" = -hide_banner ] && [ \"$2\" = -i ]; then\n"
            "  echo \"Input #0, mov,mp4, from '$3':\" >&2\n"
            "  echo '  Stream #0:0[0x1](und): Video: h264 (High), yuv420p(tv, bt709, progressive), 1920x1080, 29.97 fps, 29.97 tbr' >&2\n"
            "  exit 1\n"
            "fi\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                + (dir / "argv") + "'\ncat > /dev/null\n"))
        , out_path(dir / "my \"clips\" $(touch pwned) `touch pwned2`/it's a $(x) & ; clip.mp4")
        , use(program)
    {
    }

    // Uses a fresh VideoState each time. video_end runs even when begin fails, and the codec is
    // compared only on success.
    std::vector<std::string> run(VideoBeginArgs request, std::string expected_codec)
    {
        VideoState state;
        auto codec = video_begin(state, request);
        EXPECT_TRUE(codec) << codec.error();
        if (codec) {
            EXPECT_EQ(*codec, expected_codec);
        }
        auto end = video_end(state);
        EXPECT_TRUE(end) << end.error();
        return recorded_args(dir);
    }
};

VideoBeginArgs request(std::string format, std::string out)
{
    // 29.97 fps snaps to 30000/1001 in every list built from this request.
    return begin_request(1920, 1080, 29.97, std::move(format), std::move(out));
}

}

TEST(ArgumentLists, mp4_with_bitrate_reaches_ffmpeg_one_argument_at_a_time)
{
    Golden golden;
    auto args = request("mp4", golden.out_path);
    // 12.5 Mbps gives "-b:v 12.5M" and an equal -maxrate, while -bufsize is twice the rate, 25M.
    args.bitrateMbps = 12.5;
    std::vector<std::string> expected { "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "1920x1080", "-r", "30000/1001", "-i", "-",
        "-an", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-vf", bt709, "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
        "-preset", "veryfast", "-b:v", "12.5M", "-maxrate", "12.5M", "-bufsize", "25M", "-movflags", "+faststart", golden.out_path };
    EXPECT_EQ(golden.run(args, "libx264"), expected);
    EXPECT_FALSE(fs::exists(golden.dir / "pwned"));
    EXPECT_FALSE(fs::exists(golden.dir / "pwned2"));
    EXPECT_TRUE(fs::is_directory(fs::path(golden.out_path).parent_path()));
}

TEST(ArgumentLists, mov_webm_and_copied_stream)
{
    Golden golden;
    std::vector<std::string> head { "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "640x360", "-r", "25", "-i", "-", "-an" };
    auto mov = request("mov", golden.out_path);
    // mov with proresFast chooses the 4444 profile and sets no bitrate. The webm list built from
    // the same request carries "-b:v 12M" although bitrateMbps is 8.
    mov.width = 640, mov.height = 360, mov.fps = 25, mov.proresFast = true, mov.bitrateMbps = 8;
    auto expected = head;
    expected.insert(expected.end(), { "-vf", bt709, "-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-threads", "0", golden.out_path });
    EXPECT_EQ(golden.run(mov, "prores_ks"), expected);

    auto webm = mov;
    webm.format = "webm";
    expected = head;
    expected.insert(expected.end(), { "-vf", bt709, "-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-b:v", "12M", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-threads", "0", golden.out_path });
    EXPECT_EQ(golden.run(webm, "libvpx-vp9"), expected);

    // A copied stream ignores the format but for the last option, and never burns in.
    auto copied = request("burn", golden.out_path);
    // At 12.5 fps the setts filter gives each frame 2 ticks of a 1/25 time base, i.e. 0.08 s per
    // frame. The mp4 run then adds +faststart just before the output path.
    copied.encoded = true;
    copied.fps = 12.5;
    std::vector<std::string> copy_args { "-y", "-r", "12.5", "-f", "h264", "-i", "-", "-an", "-c:v", "copy", "-bsf:v",
        "setts=ts=N*2:duration=2:time_base=1/25,h264_metadata=colour_primaries=1:transfer_characteristics=1:matrix_coefficients=1",
        "-video_track_timescale", "25", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", golden.out_path };
    EXPECT_EQ(golden.run(copied, "copy"), copy_args);
    copied.format = "mp4";
    copy_args.insert(copy_args.end() - 1, { "-movflags", "+faststart" });
    EXPECT_EQ(golden.run(copied, "copy"), copy_args);
}

TEST(ArgumentLists, burn_in_over_an_hd_source)
{
    Golden golden;
    auto source = golden.dir / "source clip.mp4";
    // The file is not a video. The probe answer comes from the fake script's fixed stream line,
    // which is enough for begin to build the graph.
    std::ofstream(source) << "not really a video";
    auto burn = request("burn", golden.out_path);
    burn.width = 1280, burn.height = 720, burn.fps = 25;
    burn.source = source;
    // A sourceIn of 10 becomes "-ss 9.99". The graph scales the source to fit 1280x720, pads it,
    // resets its rate to 25 and puts the rendered frames over it. Source audio is mapped only if
    // present, because of the trailing "?".
    burn.sourceIn = 10;
    std::string const graph = "[1:v]fps=25:start_time=0,scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=1280:720:force_original_aspect_ratio=decrease,"
                              "pad=1280:720:-1:-1,setsar=1,setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709[bg];[bg][0:v]overlay=shortest=1[v]";
    std::vector<std::string> expected { "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "1280x720", "-r", "25", "-i", "-",
        "-ss", "9.99", "-i", source, "-filter_complex", graph, "-map", "[v]", "-map", "1:a:0?", "-c:a", "aac", "-b:a", "192k", "-shortest",
        "-c:v", "libx264", "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-preset", "veryfast", golden.out_path };
    EXPECT_EQ(golden.run(burn, "libx264"), expected);

    burn.burnContainer = "mov";
    // Without sourceIn the -ss value at index 12 (11 head arguments plus "-ss") is "0".
    // burnContainer mov switches to prores hq with 10-bit 4:2:2, checked on the last nine
    // arguments.
    burn.sourceIn.reset();
    auto args = golden.run(burn, "prores_ks");
    ASSERT_GE(args.size(), 13u);
    EXPECT_EQ(args[12], "0");
    std::vector<std::string> tail(args.end() - 10, args.end());
    std::vector<std::string> prores { "-c:v", "prores_ks", "-profile:v", "hq", "-pix_fmt", "yuv422p10le", "-threads", "0", golden.out_path };
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, tail.end()), prores);
}

TEST(ArgumentLists, burn_in_checks_fail_in_order_after_the_folder_is_made)
{
    TempDir dir;
    auto report = [&](std::string line) {
        return write_script(dir.path() / "probe", "echo '" + line + "' >&2\nexit 1\n");
    };
    auto source = dir / "src.mp4";
    std::ofstream(source) << "x";
    struct Case {
        std::optional<std::string> source;
        std::string out;
        std::string report;
        std::string message;
    } const cases[] = {
        { std::nullopt, dir / "a/out.mp4", "", "burn-in export needs a video loaded" },
        { std::string(""), dir / "b/out.mp4", "", "burn-in export needs a video loaded" },
        { source, dir / "../" + dir.path().filename().string() + "x/../" + "src.mp4", "", "invalid output path" },
        { source, source, "  Stream #0:0: Video: h264", "the output would overwrite the source video — pick another name or folder" },
        { source, dir / "c/out.mp4", "  Stream #0:1: Audio: aac", "the source file has no video track to burn into" },
        { source, dir / "d/out.mp4", "  Stream #0:0: Video: hevc, yuv420p10le(tv, bt2020nc/bt2020/smpte2084), 3840x2160", "HDR footage isn't supported for burn-in yet — export a transparent overlay instead" },
        { source, dir / "e/out.mp4", "  Stream #0:0: Video: hevc, yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67)", "HDR footage isn't supported for burn-in yet — export a transparent overlay instead" },
    };
    for (auto const& c : cases) {
        FfmpegOverride use(report(c.report));
        VideoState state;
        auto args = request("burn", c.out);
        args.source = c.source;
        auto result = video_begin(state, args);
        ASSERT_FALSE(result) << c.out;
        EXPECT_EQ(result.error(), c.message);
        if (c.message != "invalid output path") {
            EXPECT_TRUE(fs::is_directory(fs::path(c.out).parent_path()));
        }
        EXPECT_FALSE(state.session);
    }
    // A link to the source is the same file.
    fs::create_symlink(source, dir / "link.mp4");
    EXPECT_TRUE(same_file(dir / "link.mp4", source));
    EXPECT_TRUE(same_file(dir / "./src.mp4", source));
    // A missing file does not count as the same file even as itself.
    EXPECT_FALSE(same_file(dir / "missing.mp4", dir / "missing.mp4"));
}

TEST(ArgumentLists, unsupported_format_fails_after_creating_the_folder)
{
    TempDir dir;
    FfmpegOverride use(recording_ffmpeg(dir));
    VideoState state;
    // The format match is case-sensitive, so "MP4" fails after the folder is made. The absent argv
    // file shows the program never launched.
    auto result = video_begin(state, request("MP4", dir / "made/out.mp4"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "unsupported video format: MP4");
    EXPECT_TRUE(fs::is_directory(dir.path() / "made"));
    EXPECT_FALSE(fs::exists(dir.path() / "argv"));
}

TEST(EncoderProbe, takes_the_first_candidate_whose_test_encode_works)
{
    TempDir dir;
    // The script exits 0 only when its arguments include h264_qsv. Each candidate from the listing
    // gets a one-frame lavfi test encode and the first success wins, so h264_amf is never tried. A
    // listing with no working candidate, or an empty one, falls back to libx264.
    auto program = write_script(dir.path() / "fake",
        "echo \"$@\" >> '" + (dir / "calls") + "'\n"
        "for a in \"$@\"; do case \"$a\" in h264_qsv) exit 0;; esac; done\nexit 1\n");
    EXPECT_EQ(probe_gpu_h264(" V..... h264_nvenc\n V..... h264_qsv\n V..... h264_amf\n", program), "h264_qsv");
    auto calls = read_file(dir.path() / "calls");
    EXPECT_EQ(calls,
        "-hide_banner -loglevel error -f lavfi -i color=s=256x256:r=1 -frames:v 1 -c:v h264_nvenc -f null -\n"
        "-hide_banner -loglevel error -f lavfi -i color=s=256x256:r=1 -frames:v 1 -c:v h264_qsv -f null -\n");
    EXPECT_EQ(probe_gpu_h264(" V..... h264_amf\n", program), "libx264");
    EXPECT_EQ(probe_gpu_h264("", program), "libx264");
}

// The cached encoder list and GPU choice are per process: checked in a fresh one.
TEST(EncoderProbe, lists_once_after_success_and_chooses_once)
{
    // The threadsafe style reruns the test binary for the child, so its caches start empty. A
    // failed listing caches nothing and a fallback choice is not kept, but after the good program
    // answers, both the list and the choice stay, and the test encode runs once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TempDir dir;
            auto failing = write_script(dir.path() / "failing", "exit 1\n");
            if (!ffmpeg_encoders(failing).empty() || pick_h264_encoder(failing) != "libx264")
                std::exit(2);
            auto good = write_script(dir.path() / "good",
                "if [ \"$2\" = -encoders ]; then echo ' V..... h264_nvenc'; echo ' V..... prores_videotoolbox'; exit 0; fi\n"
                "echo probe >> '" + (dir / "probes") + "'\nexit 0\n");
            if (pick_h264_encoder(good) != "h264_nvenc" || !has_prores_videotoolbox(good))
                std::exit(3);
            // Neither fact is asked again, not even of another program.
            if (pick_h264_encoder(failing) != "h264_nvenc" || ffmpeg_encoders(failing).find("h264_nvenc") == std::string::npos)
                std::exit(4);
            if (read_file(dir.path() / "probes") != "probe\n")
                std::exit(5);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FfmpegPath, ignores_a_folder_or_missing_file_and_quotes_launch_failures)
{
    TempDir dir;
    {
        // A folder or a missing path given as the override falls back to the name "ffmpeg".
        FfmpegOverride use(dir.path().string());
        EXPECT_EQ(ffmpeg_path(), "ffmpeg");
    }
    {
        FfmpegOverride use(dir / "missing");
        EXPECT_EQ(ffmpeg_path(), "ffmpeg");
    }
    auto script = recording_ffmpeg(dir);
    {
        FfmpegOverride use(script);
        EXPECT_EQ(ffmpeg_path(), script);
        EXPECT_EQ(ffmpeg_available(), true);
    }
    auto plain = dir / "not-a-program";
    std::ofstream(plain) << "data";
    VideoState state;
    {
        // A file without execute permission is reported unavailable, and launching fails with the
        // system error and the quoted path.
        FfmpegOverride use(plain);
        EXPECT_EQ(ffmpeg_available(), false);
        auto result = video_begin(state, request("mp4", dir / "out.mp4"));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "failed to launch ffmpeg (" + plain + "): Permission denied (os error 13)");
    }
    {
        FfmpegOverride use(dir / "missing");
        char const* old_path = std::getenv("PATH");
        std::string saved = old_path ? old_path : "";
        ::setenv("PATH", dir.path().c_str(), 1);
        auto result = video_begin(state, request("mp4", dir / "out.mp4"));
        bool available = *ffmpeg_available();
        ::setenv("PATH", saved.c_str(), 1);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "ffmpeg not found — install it (" + ffmpeg_install_command() + ") or set TESSALOOM_FFMPEG to a binary");
        EXPECT_FALSE(available);
    }
    // A program that fails "-version" still counts as available.
    FfmpegOverride use(write_script(dir.path() / "grumpy", "exit 3\n"));
    EXPECT_EQ(ffmpeg_available(), true);
}

TEST(InstallHint, names_the_package_of_the_distribution)
{
    struct Case {
        char const* os_release;
        char const* command;
    } const cases[] = {
        { "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n", "sudo apt install ffmpeg" },
        { "NAME=\"Linux Mint\"\nID=linuxmint\nID_LIKE=\"ubuntu debian\"\n", "sudo apt install ffmpeg" },
        { "ID=fedora\nVERSION_ID=40\n", "sudo dnf install ffmpeg-free" },
        { "ID=\"opensuse-tumbleweed\"\nID_LIKE=\"opensuse suse\"\n", "sudo zypper install ffmpeg" },
        { "ID=endeavouros\nID_LIKE=arch\n", "sudo pacman -S ffmpeg" },
        { "ID='alpine'\n", "sudo apk add ffmpeg" },
        { "ID=plan9\n", "your distribution's ffmpeg package" },
        { "", "your distribution's ffmpeg package" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(ffmpeg_install_command(c.os_release), c.command) << c.os_release;
}

TEST(StreamLine, rate_comes_from_the_first_piece_that_reads_as_frames_per_second)
{
    // The first line holding both "Stream #" and "Video:" is chosen, with its trailing carriage
    // return removed. The two markers on separate lines give nullopt.
    EXPECT_EQ(video_stream_line("Input #0\n  Stream #0:1: Audio: aac\r\n  Stream #0:0: Video: h264, 59.94 fps, 59.94 tbr\r\n"),
        std::optional<std::string>("  Stream #0:0: Video: h264, 59.94 fps, 59.94 tbr"));
    EXPECT_EQ(video_stream_line("Stream #\nVideo: x"), std::nullopt);
    struct Case {
        char const* line;
        std::optional<double> fps;
    } const cases[] = {
        { "  Stream #0:0: Video: h264 (High), yuv420p(tv, bt709), 1920x1080, 59.94 fps, 59.94 tbr, 90k tbn", 59.94 },
        { "  Stream #0:0: Video: h264, 1k fps, 90k tbn", std::nullopt },
        { "  Stream #0:0: Video: h264, 1k fps, 25 fps", 25.0 },
        { "  Stream #0:0: Video: h264, 0 fps, 25 fps", std::nullopt },
        { "  Stream #0:0: Video: h264, +2.5e1 fps", 25.0 },
        { "  Stream #0:0: Video: h264, . fps, 30 fps", 30.0 },
        { "  Stream #0:0: Video: h264, 24 tbr", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(stream_line_fps(c.line), c.fps) << c.line;
}
