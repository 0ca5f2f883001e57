/*
 * Drives the export session through video_begin, video_write_raw and video_end, using fake ffmpeg
 * shell scripts installed by FfmpegOverride. It checks how the stderr tail is quoted, how exit
 * statuses are worded, when the output is deleted or kept, how the lock gets poisoned, and how one
 * export at a time is reserved. It also checks the timed shutdown. A session lives in
 * state.session, guarded by state.mutex. Tests that take it out move it under that lock and pass
 * it to shutdown_session.
 */
#include "app/lifecycle.h"
#include "export/export_session.h"
#include "export/stderr_tail.h"
#include "export_test_support.h"
#include "runtime/runtime.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <gtest/gtest.h>
#include <thread>

using namespace tl;
using namespace tl::testing;
using namespace std::chrono_literals;

namespace {

// Every session test asks for the same small mp4 export; only the output path changes.
VideoBeginArgs mp4_request(std::string out)
{
    return begin_request(4, 2, 30, "mp4", std::move(out));
}

// Feeds the whole string in a single append to a fresh StderrTail, so each case starts with no
// earlier bytes.
std::string tail_of(std::string bytes)
{
    StderrTail tail;
    tail.append(bytes);
    return stderr_tail(tail);
}

}

TEST(StderrTail, keeps_four_trimmed_lines_of_the_last_4096_bytes)
{
    EXPECT_EQ(tail_of(""), "");
    // Blank and whitespace-only lines are dropped, "\r\n" counts as a line break and lines are
    // trimmed. Of the five real lines, "one" falls out as the fifth from the end.
    EXPECT_EQ(tail_of("one\r\n\n  two  \r\n\t\nthree\nfour\nfive\n\n"), "two\nthree\nfour\nfive");
    // The stray 0xff byte becomes U+FFFD (EF BF BD), and the em space and no-break space count as
    // whitespace when trimming.
    EXPECT_EQ(tail_of("bad \xff byte\n\xe2\x80\x83spaced\xc2\xa0\n"), "bad \xEF\xBF\xBD byte\nspaced");
    // A last line with no newline is still kept.
    EXPECT_EQ(tail_of("a\nb"), "a\nb");

    StderrTail tail;
    // 5001 bytes followed by 11 bytes give 5012, of which only the last 4096 are kept. That is
    // 4085 bytes of the first append (4084 x's plus its newline), and the cut line still shows.
    tail.append(std::string(5000, 'x') + "\n");
    tail.append("0123456789\n");
    auto kept = tail.copy();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 4096u);
    EXPECT_EQ(stderr_tail(tail), std::string(4096 - 12, 'x') + "\n0123456789");
    // Once poisoned, the tail renders as empty.
    tail.poison();
    EXPECT_EQ(stderr_tail(tail), "");
}

TEST(StatusText, shows_codes_and_signals)
{
    EXPECT_EQ(exit_code_text(1), "exit code: 1");
    // A large code is shown in lowercase hex, a small one in decimal.
    EXPECT_EQ(exit_code_text(0xC0000005u), "exit code: 0xc0000005");
    EXPECT_EQ(exit_status_text({ .signaled = true, .value = 9 }), "signal: 9 (SIGKILL)");
}

TEST(ExportSession, failed_ffmpeg_deletes_the_output_and_quotes_its_last_lines)
{
    TempDir dir;
    // The script drains stdin and takes its last argument as the output path. It writes "partial"
    // there, prints five stderr lines with a blank and a padded one among them, and exits 1.
    FfmpegOverride use(write_script(dir.path() / "fake",
        "cat > /dev/null\n"
        "eval \"out=\\${$#}\"; echo partial > \"$out\"\n"
        "printf 'first\\nsecond\\r\\n\\n  third \\nfourth\\nfifth\\n' >&2\nexit 1\n"));
    VideoState state;
    auto out = dir / "deep/er/out.mp4";
    // The output's missing folders "deep/er" are created by the start.
    ASSERT_TRUE(video_begin(state, mp4_request(out)));
    EXPECT_TRUE(state.session);
    auto end = video_end(state);
    ASSERT_FALSE(end);
    // The message is "ffmpeg exited with " plus the status text, a newline and the last four
    // trimmed stderr lines; "first" is dropped.
    EXPECT_EQ(end.error(), "ffmpeg exited with exit code: 1\nsecond\nthird\nfourth\nfifth");
    EXPECT_FALSE(fs::exists(out));
    // A failed end still clears the session, so a second end finds none.
    EXPECT_FALSE(state.session);
    EXPECT_EQ(video_end(state).error(), "no active encoder");
}

TEST(ExportSession, silent_failure_ends_with_the_line_break_and_success_keeps_the_file)
{
    TempDir dir;
    VideoState state;
    {
        FfmpegOverride use(write_script(dir.path() / "fails", "cat >/dev/null\nexit 7\n"));
        ASSERT_TRUE(video_begin(state, mp4_request(dir / "a.mp4")));
        // With nothing on stderr, the message still ends with the newline that would lead the
        // tail.
        EXPECT_EQ(video_end(state).error(), "ffmpeg exited with exit code: 7\n");
    }
    FfmpegOverride use(recording_ffmpeg(dir));
    ASSERT_TRUE(video_begin(state, mp4_request(dir / "b.mp4")));
    // The second start is refused before it creates any folder, as "never" shows.
    auto second = video_begin(state, mp4_request(dir / "never/b.mp4"));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "an export is already running");
    EXPECT_FALSE(fs::exists(dir.path() / "never"));
    EXPECT_TRUE(video_end(state));
    EXPECT_EQ(video_end(state).error(), "no active encoder");
}

TEST(ExportSession, a_task_failing_inside_the_lock_breaks_it_and_the_hooks_leave_the_session_alone)
{
    TempDir dir;
    FfmpegOverride use(recording_ffmpeg(dir));
    AppState app;
    ASSERT_TRUE(video_begin(app.video, mp4_request(dir / "out.mp4")));

    // SignalWhenGone's destructor fulfils the promise while the throw unwinds the task. The test
    // therefore waits until the VideoLock has been destroyed by the exception, which marks the
    // state poisoned.
    std::promise<void> finished;
    struct SignalWhenGone {
        std::promise<void>& finished;
        ~SignalWhenGone() { finished.set_value(); }
    };
    spawn_blocking([&] {
        SignalWhenGone signal { finished };
        VideoLock lock(app.video);
        throw std::runtime_error("the disk went away");
    });
    finished.get_future().wait();

    std::string const poisoned = "poisoned lock: another task failed inside";
    // Every command refuses with the same text, and the start refuses before it creates "x".
    EXPECT_EQ(video_begin(app.video, mp4_request(dir / "x/out.mp4")).error(), poisoned);
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
    EXPECT_EQ(video_write_raw(app.video, raw_request("x", {})).error(), poisoned);
    EXPECT_EQ(video_end(app.video).error(), poisoned);

    // Neither hook takes or ends the session while the lock is poisoned, as the checks below show.
    on_page_load_started(app);
    on_exit(app);
    {
        std::lock_guard lock(app.video.mutex);
        EXPECT_TRUE(app.video.session);
        EXPECT_TRUE(app.video.poisoned);
        // Clearing the flag by hand, under the mutex, lets video_end run again.
        app.video.poisoned = false;
    }
    // Only to end the fake ffmpeg the session still holds.
    EXPECT_TRUE(video_end(app.video));
}

TEST(ExportSession, invalid_path_creates_nothing)
{
    TempDir dir;
    VideoState state;
    // A ".." component and a tab character are each refused before anything is created.
    EXPECT_EQ(video_begin(state, mp4_request(dir / "a/../b.mp4")).error(), "invalid output path");
    EXPECT_EQ(video_begin(state, mp4_request(dir / "new\tdir/b.mp4")).error(), "invalid output path");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    auto file = dir / "file";
    std::ofstream(file) << "x";
    // The folder path runs through an existing regular file, so folder creation fails with
    // ENOTDIR, worded as "<system text> (os error N)".
    auto blocked = video_begin(state, mp4_request(file + "/sub/out.mp4"));
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "cannot create output folder: Not a directory (os error 20)");
}

TEST(ExportSession, a_hung_ffmpeg_is_killed_after_three_seconds_and_keeps_its_output)
{
    TempDir dir;
    auto out = dir / "partial.mp4";
    // Ignores its input closing, like an encoder stuck on a device.
    FfmpegOverride use(write_script(dir.path() / "hung", "echo partial > '" + out + "'\nexec sleep 60\n"));
    VideoState state;
    ASSERT_TRUE(video_begin(state, mp4_request(out)));
    // Taking the session under the lock leaves the state with none, as the last check shows.
    ExportSessionPtr session;
    {
        std::lock_guard lock(state.mutex);
        session = std::move(state.session);
    }
    auto started = std::chrono::steady_clock::now();
    shutdown_session(std::move(session));
    auto took = std::chrono::steady_clock::now() - started;
    // Closing the input does not end this script, so shutdown waits about three seconds before
    // killing it; the bounds allow for scheduling.
    EXPECT_GE(took, 2900ms);
    EXPECT_LT(took, 6s);
    // Shutdown keeps the partial output, unlike a failed video_end.
    EXPECT_EQ(read_file(out), "partial\n");
    EXPECT_EQ(video_end(state).error(), "no active encoder");
}

TEST(ExportSession, a_stalled_write_does_not_hold_up_the_page_load_shutdown)
{
    TempDir dir;
    // Never reads its input: the pipe fills and the write blocks.
    FfmpegOverride use(write_script(dir.path() / "stalled", "exec sleep 60\n"));
    VideoState state;
    ASSERT_TRUE(video_begin(state, mp4_request(dir / "out.mp4")));
    std::expected<void, std::string> written;
    // 8 MiB is more than the pipe holds, so the write blocks inside the session.
    std::thread writer([&] { written = video_write_raw(state, raw_request(std::string(8 << 20, 'x'), {})); });
    // Gives the writer time to reach the blocking write.
    std::this_thread::sleep_for(300ms);

    // What the page-load hook does on the main thread: it must get the lock at once.
    auto started = std::chrono::steady_clock::now();
    ExportSessionPtr session;
    {
        std::lock_guard lock(state.mutex);
        session = std::move(state.session);
    }
    // Taking the session must be quick, which holds only if the blocked write does not keep
    // state.mutex.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
    shutdown_session(std::move(session));
    writer.join();
    ASSERT_FALSE(written);
    // Once the session is shut down, the blocked writer fails with "no active encoder".
    EXPECT_EQ(written.error(), "no active encoder");
}

TEST(ExportSession, closing_the_input_ends_a_well_behaved_ffmpeg_at_once)
{
    TempDir dir;
    FfmpegOverride use(recording_ffmpeg(dir));
    VideoState state;
    ASSERT_TRUE(video_begin(state, mp4_request(dir / "out.mp4")));
    ExportSessionPtr session;
    {
        std::lock_guard lock(state.mutex);
        session = std::move(state.session);
    }
    auto started = std::chrono::steady_clock::now();
    shutdown_session(std::move(session));
    // The recording script exits on end of input, so shutdown takes well under a second.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST(ExportSession, a_start_racing_a_start_is_refused_instead_of_replacing_it)
{
    TempDir dir;
    auto source = dir / "source.mp4";
    std::ofstream(source) << "x";
    // The burn-in probe takes a while, holding the first start between its checks.
    FfmpegOverride use(write_script(dir.path() / "slow",
        "if [ \"$2\" = -i ]; then sleep 1; echo '  Stream #0:0: Video: h264, bt709' >&2; exit 1; fi\ncat > /dev/null\n"));
    VideoState state;
    auto burn = mp4_request(dir / "first/out.mp4");
    // The burn format with a source sends the first start through the probe.
    burn.format = "burn";
    burn.source = source;
    std::expected<std::string, std::string> first;
    std::thread starter([&] { first = video_begin(state, burn); });
    // Gives the starter time to be inside the one-second probe.
    std::this_thread::sleep_for(300ms);
    auto second = video_begin(state, mp4_request(dir / "second/out.mp4"));
    starter.join();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "an export is already running");
    // The second start is refused and creates no folder, so the reservation is taken before the
    // probe begins.
    EXPECT_FALSE(fs::exists(dir.path() / "second"));
    // The probe's exit status of 1 does not fail the start.
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(video_end(state));
    // The reservation is gone once the first start has finished.
    ASSERT_TRUE(video_begin(state, mp4_request(dir / "third.mp4")));
    EXPECT_TRUE(video_end(state));
}
