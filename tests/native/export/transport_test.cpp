/*
 * Tests the batch format of video_write. Its body is a run of raw-deflate frames, the "lens"
 * header gives each compressed length, and "rawlen" is the total inflated size, split evenly among
 * the frames. Header and body are checked before any inflate, and inflate_frame reports sizes. The
 * tests also check the order and wholeness of the bytes that reach ffmpeg's stdin, write failures
 * answered by the next call, early-finish detection and the bounded wait after a refused write.
 * make_batch supplies the body and lens, and the recording scripts save stdin to dir/"input".
 */
#include "export/frame_transport.h"
#include "export_test_support.h"

#include <chrono>
#include <string_view>
#include <gtest/gtest.h>
#include <thread>

using namespace tl;
using namespace tl::testing;
using namespace std::chrono_literals;

namespace {

VideoBeginArgs request(std::string out)
{
    return begin_request(2, 1, 30, "mov", std::move(out));
}

// Takes body and lens from the batch but lets the caller state rawlen, so tests can give wrong
// totals.
RawBodyRequest batch_request(Batch const& batch, std::string rawlen)
{
    return raw_request(batch.body, { { "rawlen", rawlen }, { "lens", batch.lens } });
}

}

// Empty, non-numeric, negative, overflowing or control-byte rawlen values all read as a missing
// header. A leading "+" is accepted in rawlen and lens, and header names match in any case.
// "rawlen 16" passes every check and meets the missing session, while 18 and 12 fail in inflate,
// so frames are inflated before the session is looked up. Inflate stops one byte past the expected
// size: expecting 12/2 = 6 from frames of 8 reports 7. A 10^18-byte frame is refused with a
// message rather than an exception.
TEST(FrameTransport, header_and_body_faults_come_before_any_decompression)
{
    VideoState state;
    auto two = make_batch({ std::string(8, 'a'), std::string(8, 'b') });
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string message;
    } const cases[] = {
        { { { "lens", "1" } }, "x", "missing rawlen header" },
        { { { "rawlen", "" }, { "lens", "1" } }, "x", "missing rawlen header" },
        { { { "rawlen", "10a" }, { "lens", "1" } }, "x", "missing rawlen header" },
        { { { "rawlen", "-10" }, { "lens", "1" } }, "x", "missing rawlen header" },
        { { { "rawlen", "99999999999999999999" }, { "lens", "1" } }, "x", "missing rawlen header" },
        { { { "rawlen", "1\x01" }, { "lens", "1" } }, "x", "missing rawlen header" },
        { { { "rawlen", "8" } }, "x", "missing lens header" },
        { { { "rawlen", "8" }, { "lens", "1\x80" } }, "x", "missing lens header" },
        { { { "rawlen", "8" }, { "lens", "" } }, "x", "bad lens header" },
        { { { "rawlen", "8" }, { "lens", "1, 1" } }, "xx", "bad lens header" },
        { { { "rawlen", "8" }, { "lens", "1,-1" } }, "xx", "bad lens header" },
        { { { "rawlen", "8" }, { "lens", "+" } }, "xx", "bad lens header" },
        { { { "rawlen", "8" }, { "lens", "1," } }, "x", "bad lens header" },
        { { { "rawlen", "8" }, { "lens", "1000,1000" } }, std::string(1999, 'x'), "lens overrun body" },
        { { { "rawlen", "8" }, { "lens", "1000,1000" } }, std::string(2001, 'x'), "lens sum 2000 != body 2001" },
        { { { "rawlen", "10" }, { "lens", "1,1,+1" } }, "xxx", "rawlen 10 not divisible by 3 frames" },
        { { { "rawlen", "16" }, { "lens", two.lens } }, two.body + "", "no active encoder" },
        { { { "RawLen", "+16" }, { "LENS", two.lens } }, two.body, "no active encoder" },
        { { { "rawlen", "15" }, { "lens", two.lens } }, two.body, "rawlen 15 not divisible by 2 frames" },
        { { { "rawlen", "18" }, { "lens", two.lens } }, two.body, "inflate produced 8 bytes, expected 9" },
        { { { "rawlen", "12" }, { "lens", two.lens } }, two.body, "inflate produced 7 bytes, expected 6" },
        { { { "rawlen", "2" }, { "lens", "2" } }, "\xff\xff", "corrupt deflate stream" },
        { { { "rawlen", "1000000000000000000" }, { "lens", "1" } }, "x", "not enough memory for a frame of 1000000000000000000 bytes" },
    };
    for (auto const& c : cases) {
        auto result = video_write(state, raw_request(c.body, c.headers));
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(result.error(), c.message);
    }
    // video_write refuses a JSON body kind, while video_write_raw with one still reaches the
    // session check.
    auto json = video_write(state, raw_request("", { { "rawlen", "0" }, { "lens", "0" } }), BodyKind::Json);
    EXPECT_EQ(json.error(), "expected raw body");
    EXPECT_EQ(video_write_raw(state, raw_request("", {}), BodyKind::Json).error(), "no active encoder");
}

TEST(FrameTransport, inflate_reports_sizes_for_short_long_and_truncated_streams)
{
    std::string const frame(1000, 'q');
    auto packed = deflate_raw(frame);
    EXPECT_TRUE(inflate_frame(packed, 1000));
    // Bytes after the final block are ignored.
    EXPECT_TRUE(inflate_frame(packed + "trailing", 1000));
    // Longer output is reported as the expected size plus one: 1001, not 1005.
    EXPECT_EQ(inflate_frame(deflate_raw(std::string(1005, 'q')), 1000).error(), "inflate produced 1001 bytes, expected 1000");

    std::string noisy;
    for (int i = 0; i < 5000; ++i)
        noisy.push_back(char((i * 7919) % 251));
    auto noisy_packed = deflate_raw(noisy, 1);
    // Halving the stream ends it early. The exact count depends on where the cut falls, so only
    // the wording around it is checked.
    auto truncated = inflate_frame(noisy_packed.substr(0, noisy_packed.size() / 2), 5000);
    ASSERT_FALSE(truncated);
    EXPECT_TRUE(truncated.error().starts_with("inflate produced ")) << truncated.error();
    EXPECT_TRUE(truncated.error().ends_with(" bytes, expected 5000")) << truncated.error();
    // An empty stream expecting zero bytes succeeds with size 0.
    EXPECT_EQ(inflate_frame("", 0).value().size, 0u);
}

TEST(FrameTransport, frames_reach_ffmpeg_whole_and_in_order)
{
    TempDir dir;
    FfmpegOverride use(recording_ffmpeg(dir));
    VideoState state;
    ASSERT_TRUE(video_begin(state, request(dir / "out.mov")));

    std::vector<std::string> frames;
    std::string expected;
    // 24 frames of 300000 bytes, each with its own pattern, so reordering or a lost frame changes
    // the recorded input.
    for (int i = 0; i < 24; ++i) {
        std::string frame(300000, '\0');
        for (size_t k = 0; k < frame.size(); ++k)
            frame[k] = char((k * 31 + i * 17) & 0xff);
        frames.push_back(frame);
        expected += frame;
    }
    auto batch = make_batch(frames);
    // rawlen is 24 × 300000 = 7200000, exactly the total of the frames.
    ASSERT_TRUE(video_write(state, batch_request(batch, std::to_string(24 * 300000))));
    // One empty frame writes nothing and succeeds.
    ASSERT_TRUE(video_write(state, raw_request("", { { "rawlen", "0" }, { "lens", "0" } })));
    // Raw bytes follow the frames with nothing in between.
    ASSERT_TRUE(video_write_raw(state, raw_request("tail bytes", {})));
    ASSERT_TRUE(video_end(state));
    EXPECT_TRUE(read_file(dir.path() / "input") == expected + "tail bytes");
}

// Frames big enough to be spliced into the pipe, each a pattern of its own.
static std::string numbered_frame(size_t size, int number)
{
    // Only every 61st byte is set and the rest stay zero. The set bytes depend on the frame
    // number, so stale bytes from a reused buffer would show.
    std::string frame(size, '\0');
    for (size_t k = 0; k < frame.size(); k += 61)
        frame[k] = char((k / 61 * 13 + size_t(number) * 101) & 0xff);
    return frame;
}

TEST(FrameTransport, reused_frame_buffers_never_change_bytes_still_in_the_pipe)
{
    TempDir dir;
    // Batches of changing sizes and counts; after some of them the reader
    // stops with the last 32 KiB of the batch still in the pipe while the
    // next batch is decoded.
    struct Step {
        size_t frame_size;
        int frames;
        bool pause_after;
    } const steps[] = {
        { 2500000, 2, true }, { 2500000, 3, true }, { 2500000, 1, false }, { 2500000, 4, true },
        { 3100000, 2, true }, { 3100000, 3, false },
    };
    std::string reader = "{ ";
    // position counts bytes not yet read. At a pause, head reads all but the last 32768, sleeps,
    // and those 32768 open the next count. Step one: 2 × 2500000 = 5000000, so head -c 4967232.
    // Step two: 32768 + 7500000, so head -c 7500000.
    uint64_t position = 0;
    for (auto const& step : steps) {
        position += step.frame_size * size_t(step.frames);
        if (step.pause_after) {
            reader += "head -c " + std::to_string(position - 32768) + "; sleep 0.4; ";
            position = 32768;
        }
    }
    // cat reads whatever is left after the last pause.
    reader += "cat; } > '" + (dir / "input") + "'\n";
    FfmpegOverride use(write_script(dir.path() / "pausing", reader));
    VideoState state;
    ASSERT_TRUE(video_begin(state, request(dir / "out.mov")));

    std::string expected;
    int number = 0;
    for (auto const& step : steps) {
        std::vector<std::string> frames;
        for (int i = 0; i < step.frames; ++i)
            frames.push_back(numbered_frame(step.frame_size, number++));
        for (auto const& frame : frames)
            expected += frame;
        auto batch = make_batch(frames);
        ASSERT_TRUE(video_write(state, batch_request(batch, std::to_string(step.frame_size * size_t(step.frames)))));
    }
    ASSERT_TRUE(video_end(state));
    auto input = read_file(dir.path() / "input");
    // Comparing sizes first gives a clear failure before the full comparison.
    ASSERT_EQ(input.size(), expected.size());
    EXPECT_TRUE(input == expected);
}

TEST(FrameTransport, a_refused_batch_while_encoding_writes_nothing_and_the_next_is_whole)
{
    TempDir dir;
    FfmpegOverride use(recording_ffmpeg(dir));
    VideoState state;
    ASSERT_TRUE(video_begin(state, request(dir / "out.mov")));
    size_t const size = 2500000;
    auto good = numbered_frame(size, 1);
    std::string noisy;
    for (size_t i = 0; i < size; ++i)
        noisy.push_back(char((i * 7919) % 251));
    auto noisy_packed = deflate_raw(noisy, 1);
    struct Case {
        std::string second;
        std::string message;
    } const cases[] = {
        { deflate_raw(good + "12345"), "inflate produced 2500001 bytes, expected 2500000" },
        { noisy_packed.substr(0, noisy_packed.size() / 2), "inflate produced " },
        { "\xff\xff", "corrupt deflate stream" },
    };
    std::string expected;
    for (auto const& c : cases) {
        auto first = deflate_raw(good);
        std::string lens = std::to_string(first.size()) + "," + std::to_string(c.second.size());
        auto result = video_write(state, raw_request(first + c.second, { { "rawlen", std::to_string(2 * size) }, { "lens", lens } }));
        ASSERT_FALSE(result) << c.message;
        EXPECT_TRUE(result.error().starts_with(c.message)) << result.error();
        // The next whole batch must follow without any bytes of the refused one, not even its good
        // first frame.
        auto whole = make_batch({ numbered_frame(size, 2), numbered_frame(size, 3) });
        ASSERT_TRUE(video_write(state, batch_request(whole, std::to_string(2 * size))));
        expected += numbered_frame(size, 2) + numbered_frame(size, 3);
    }
    // A frame larger than memory can hold is refused before anything is written.
    auto huge = video_write(state, raw_request("x", { { "rawlen", "1000000000000000000" }, { "lens", "1" } }));
    EXPECT_EQ(huge.error(), "not enough memory for a frame of 1000000000000000000 bytes");
    ASSERT_TRUE(video_end(state));
    EXPECT_TRUE(read_file(dir.path() / "input") == expected);
}

TEST(FrameTransport, a_crashed_ffmpeg_fails_the_write_with_its_last_words)
{
    TempDir dir;
    // The script prints and exits without reading stdin.
    FfmpegOverride use(write_script(dir.path() / "crash", "echo 'Error while opening encoder' >&2\nexit 1\n"));
    VideoState state;
    ASSERT_TRUE(video_begin(state, request(dir / "out.mov")));
    // Lets the script exit before any write.
    std::this_thread::sleep_for(200ms);
    auto batch = make_batch({ std::string(4 << 20, 'z') });
    auto started = std::chrono::steady_clock::now();
    // A batch is written behind the call that brought it: its failure is the
    // answer to the next one, which then writes nothing.
    EXPECT_TRUE(video_write(state, batch_request(batch, std::to_string(4 << 20))));
    auto result = video_write(state, batch_request(batch, std::to_string(4 << 20)));
    // The process has already exited, so no two-second wait applies here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
    ASSERT_FALSE(result);
    // The error is the system text, a newline and the stderr tail.
    EXPECT_EQ(result.error(), "Broken pipe (os error 32)\nError while opening encoder");
    // A failed write leaves the session in place, so video_end still reports the exit status.
    EXPECT_TRUE(state.session);
    EXPECT_EQ(video_end(state).error(), "ffmpeg exited with exit code: 1\nError while opening encoder");
}

constexpr std::string_view early_finish_text = "ffmpeg finished before taking every frame — the output ends early (is the source video shorter than the export range?)";

// A session whose ffmpeg is like a burn-in whose source ends first: it takes
// a little, writes its file and exits cleanly.
class EarlyFinish : public ::testing::Test {
protected:
    // The script blocks in head until 10 bytes arrive, so SetUp's pause only lets it start.
    void SetUp() override
    {
        ASSERT_TRUE(video_begin(state, request(out)));
        std::this_thread::sleep_for(200ms);
    }

    // Members are initialised in declaration order: out needs dir, and the script needs out.
    TempDir dir;
    std::string out = dir / "short.mp4";
    FfmpegOverride use { write_script(dir.path() / "short", "head -c 10 > /dev/null\necho done > '" + out + "'\nexit 0\n") };
    VideoState state;
};

TEST_F(EarlyFinish, an_ffmpeg_that_finished_early_is_not_taken_for_success)
{
    // The raw write is answered at once: the script took 10 bytes and exited 0, so the error is
    // the early-finish text rather than a broken pipe. The end still succeeds and the file is
    // kept.
    auto result = video_write_raw(state, raw_request(std::string(4 << 20, 'z'), {}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), early_finish_text);
    EXPECT_TRUE(video_end(state));
    EXPECT_EQ(read_file(out), "done\n");
}

TEST_F(EarlyFinish, frames_an_early_finish_never_took_fail_the_end)
{
    auto batch = make_batch({ std::string(4 << 20, 'z') });
    // A batch is accepted before it is written, so the early finish surfaces at the end instead.
    EXPECT_TRUE(video_write(state, batch_request(batch, std::to_string(4 << 20))));
    auto end = video_end(state);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error(), early_finish_text);
}

TEST(FrameTransport, concurrent_batches_are_never_interleaved)
{
    TempDir dir;
    FfmpegOverride use(recording_ffmpeg(dir));
    VideoState state;
    ASSERT_TRUE(video_begin(state, request(dir / "out.mov")));
    std::vector<std::thread> writers;
    for (char c = 'a'; c < 'a' + 6; ++c) {
        writers.emplace_back([&state, c] {
            // Each thread writes two 700000-byte frames of its own letter, 1400000 bytes per
            // batch.
            auto batch = make_batch({ std::string(700000, c), std::string(700000, c) });
            EXPECT_TRUE(video_write(state, batch_request(batch, "1400000")));
        });
    }
    for (auto& writer : writers)
        writer.join();
    ASSERT_TRUE(video_end(state));
    auto input = read_file(dir.path() / "input");
    ASSERT_EQ(input.size(), 6u * 1400000);
    for (size_t at = 0; at < input.size(); at += 1400000)
        EXPECT_EQ(input.find_first_not_of(input[at], at), at + 1400000 == input.size() ? std::string::npos : at + 1400000);
}

TEST(FrameTransport, a_refused_write_waits_about_two_seconds_for_a_running_ffmpeg)
{
    TempDir dir;
    // Closes its input but keeps running.
    FfmpegOverride use(write_script(dir.path() / "deaf", "exec 0<&-\necho 'not listening' >&2\nexec sleep 30\n"));
    VideoState state;
    ASSERT_TRUE(video_begin(state, request(dir / "out.mov")));
    std::this_thread::sleep_for(200ms);
    auto started = std::chrono::steady_clock::now();
    auto result = video_write_raw(state, raw_request(std::string(2 << 20, 'z'), {}));
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Broken pipe (os error 32)\nnot listening");
    // After the broken pipe, the write waits about two seconds for the process before answering.
    EXPECT_GE(took, 1900ms);
    // Well short of the 30 s the script stays alive: the wait is bounded, not
    // the process's life. A loaded machine stretches the two seconds a little.
    EXPECT_LT(took, 10s);
    ExportSessionPtr session;
    {
        std::lock_guard lock(state.mutex);
        session = std::move(state.session);
    }
    // Shutdown stops the still-sleeping script so it does not outlive the test.
    shutdown_session(std::move(session));
}
