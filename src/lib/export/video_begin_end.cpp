/*
 * Starts and finishes one ffmpeg video export per VideoState. video_begin reserves the state under
 * its lock and launches ffmpeg with pipes for input and for standard error. It then starts the
 * thread that keeps the error tail and stores the resulting session. StartReservation drops the
 * reservation on every early return. video_end takes the session out under the lock, then without
 * it waits for writers, closes ffmpeg's input and waits for it to exit. When ffmpeg fails,
 * video_end deletes the output and reports ffmpeg's last error lines.
 */
#include "base/os_error.h"
#include "export/export_command_line.h"
#include "export/export_commands.h"
#include "export/export_session.h"
#include "export/ffmpeg_locate.h"

#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <thread>

namespace tl {

using namespace std::chrono_literals;

namespace {

// Clears VideoState's start reservation on every way out of video_begin.
class StartReservation {
public:
    explicit StartReservation(VideoState& state) : m_state(state) { }
    ~StartReservation()
    {
        if (m_active) {
            VideoLock lock(m_state);
            lock->starting = false;
        }
    }
    void release() { m_active = false; }

private:
    VideoState& m_state;
    bool m_active = true;
};

std::expected<void, std::string> create_output_folder(std::string const& out_path)
{
    // A bare file name has no parent folder and needs none created.
    auto parent = std::filesystem::path(out_path).parent_path();
    if (parent.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error)
        return std::unexpected("cannot create output folder: " + os_error_text(error.value()));
    return {};
}

}

std::expected<std::string, std::string> video_begin(VideoState& state, VideoBeginArgs const& request)
{
    if (!validate_output_path(request.outPath))
        return std::unexpected("invalid output path");
    {
        VideoLock lock(state);
        if (lock->poisoned)
            return std::unexpected(std::string(poisoned_lock_text));
        if (lock->session || lock->starting)
            return std::unexpected("an export is already running");
        // Set before unlocking, so the slow steps below run without the lock held.
        lock->starting = true;
    }
    StartReservation reservation(state);

    if (auto folder = create_output_folder(request.outPath); !folder)
        return std::unexpected(folder.error());

    std::string const program = ffmpeg_path();
    auto line = build_command_line(request, program);
    if (!line)
        return std::unexpected(line.error());

    // ffmpeg's standard output is discarded; frames go in through stdin and diagnostics come back
    // through stderr.
    auto child = ChildProcess::spawn(program, line->args, { .in = Stdio::Pipe, .out = Stdio::Null, .err = Stdio::Pipe });
    if (!child)
        return std::unexpected(launch_error(program, child.error()));
    UniqueFd input = child->take_stdin();
    if (!input)
        return std::unexpected("ffmpeg stdin unavailable");
    // Writers wait in poll() so that a shutdown can wake them.
    ::fcntl(input.get(), F_SETFL, ::fcntl(input.get(), F_GETFL) | O_NONBLOCK);
    UniqueFd errors = child->take_stderr();

    auto tail = std::make_shared<StderrTail>();
    // The encoder owns the child and its input pipe and holds a share of the tail.
    auto encoder = std::make_shared<EncoderInput>(std::move(*child), std::move(input), tail);
    try {
        // The reader thread holds its own shared_ptr to the tail, so it can outlive the session.
        // If the thread cannot start, the encoder is shut down before returning.
        std::thread(stderr_tail_reader, std::move(errors), tail).detach();
    } catch (std::system_error const& error) {
        encoder->shutdown();
        return std::unexpected(os_error_text(error.code().value()));
    }
    ExportSessionPtr session(new ExportSession(std::move(encoder), request.outPath));

    {
        VideoLock lock(state);
        // The reservation is cleared by hand under the same lock that stores the session, so there
        // is no moment when neither starting nor session is set.
        lock->starting = false;
        reservation.release();
        if (!lock->poisoned) {
            lock->session = std::move(session);
            return line->codec;
        }
    }
    // The state was poisoned meanwhile, so the new ffmpeg is shut down outside the lock instead of
    // being stored.
    shutdown_session(std::move(session));
    return std::unexpected(std::string(poisoned_lock_text));
}

std::expected<void, std::string> video_end(VideoState& state)
{
    ExportSessionPtr session;
    {
        VideoLock lock(state);
        if (lock->poisoned)
            return std::unexpected(std::string(poisoned_lock_text));
        // Taking the session out ends it for the state at once, so even a failure below leaves no
        // session behind.
        session = std::move(lock->session);
    }
    if (!session)
        return std::unexpected(std::string(no_session_text));

    auto& input = *session->input();
    // Writers finish first, then any failure they left is taken. Input is then closed so that
    // ffmpeg sees end of input and can finish before the wait for exit.
    input.wait_writers();
    auto unsent = input.take_behind_failure();
    input.close_input();
    auto status = input.wait_exit();
    if (!status)
        return std::unexpected(os_error_text(status.error()));
    if (!status->success()) {
        std::error_code ignored;
        // The partial file of a failed encode is removed, and removal errors are ignored.
        std::filesystem::remove(session->out_path(), ignored);
        // The reader sees ffmpeg's last lines only just after it exits.
        input.tail().wait_closed(1s);
        return std::unexpected("ffmpeg exited with " + exit_status_text(*status) + "\n" + stderr_tail(input.tail()));
    }
    // Frames that never reached ffmpeg make the file short: not a success.
    if (unsent)
        return std::unexpected(std::move(*unsent));
    return {};
}

}
