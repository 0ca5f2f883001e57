#pragma once

#include "export/child_process.h"
#include "export/frame_pool.h"
#include "export/stderr_tail.h"
#include "export/video_state.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// ffmpeg with the write end of its input pipe. Writers and whoever ends the
// session share it, so ending a session never waits on a write that ffmpeg
// does not take: the writer is woken and gives up instead.
class EncoderInput {
public:
    EncoderInput(ChildProcess child, UniqueFd stdin_pipe, std::shared_ptr<StderrTail> tail);
    ~EncoderInput();

    // Writes go in the order their turns were taken (taken while VideoState's
    // lock is held, so in the order the commands took that lock).
    class Turn {
    public:
        Turn(Turn&&) = delete;
        ~Turn();
        // Waits for this turn; false when the session is being shut down.
        bool wait();

    private:
        friend class EncoderInput;
        Turn(EncoderInput& input, uint64_t ticket) : m_input(input), m_ticket(ticket) { }
        EncoderInput& m_input;
        uint64_t m_ticket;
    };
    std::unique_ptr<Turn> take_turn();

    // Waits for `turn`, then runs `write` on a thread of its own and returns,
    // so that the next batch travels and decodes while ffmpeg reads this one.
    // The turn passes on when `write` is done, so one write is behind at most;
    // a failure of that write is the next call's answer (its `write` never runs).
    using Write = std::function<std::expected<void, std::string>()>;
    std::expected<void, std::string> write_behind(std::shared_ptr<EncoderInput> self, std::unique_ptr<Turn> turn, Write write);
    // The failure of a write made behind that no later call has reported.
    std::optional<std::string> take_behind_failure();

    // All bytes into ffmpeg's input. A refused write counts as success only
    // when ffmpeg has not finished early.
    // With `Pages::Lent` the bytes lie in pages the caller never writes again,
    // and are spliced into the pipe instead of copied.
    enum class Pages { Copied, Lent };
    std::expected<void, std::string> write(std::string_view bytes, Pages pages = Pages::Copied);

    // Bytes written into the pipe so far, and (never more than) how many of
    // them ffmpeg has read.
    uint64_t written() const { return m_written.load(std::memory_order_acquire); }
    uint64_t consumed();
    // Buffers for this session's frames, reused from batch to batch.
    FramePool& frame_pool() { return m_frames; }

    // Waits until every turn taken has finished.
    void wait_writers();
    // Wakes the writers and makes them give up.
    void abort_writers();
    void close_input();
    std::expected<ExitStatus, int> wait_exit() { return m_child.wait(); }
    StderrTail const& tail() const { return *m_tail; }
    std::shared_ptr<StderrTail> tail_share() const { return m_tail; }

    // Closes the input, allows three seconds for ffmpeg to end, then kills it.
    void shutdown();

private:
    std::string failure_text(int error, bool exited);

    ChildProcess m_child;
    UniqueFd m_stdin;
    UniqueFd m_wake; // eventfd, readable once writers must give up
    std::shared_ptr<StderrTail> m_tail;
    std::atomic<uint64_t> m_written = 0;
    FramePool m_frames;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_next_ticket = 0;
    uint64_t m_serving = 0;
    uint64_t m_pending = 0;
    std::optional<std::string> m_behind_failure;
    std::atomic<bool> m_aborted = false;
    bool m_shut_down = false;
};

class ExportSession {
public:
    ExportSession(std::shared_ptr<EncoderInput> input, std::string out_path)
        : m_input(std::move(input))
        , m_out_path(std::move(out_path))
    {
    }
    ExportSession(ExportSession const&) = delete;
    ExportSession& operator=(ExportSession const&) = delete;
    ~ExportSession();

    std::shared_ptr<EncoderInput> const& input() const { return m_input; }
    std::string const& out_path() const { return m_out_path; }

private:
    std::shared_ptr<EncoderInput> m_input;
    std::string m_out_path;
};

// Holds VideoState's lock; a holder that leaves by an exception marks it broken.
class VideoLock {
public:
    explicit VideoLock(VideoState& state)
        : m_state(state)
        , m_lock(state.mutex)
        , m_exceptions(std::uncaught_exceptions())
    {
    }
    ~VideoLock()
    {
        if (std::uncaught_exceptions() > m_exceptions)
            m_state.poisoned = true;
    }
    VideoState* operator->() { return &m_state; }

private:
    VideoState& m_state;
    std::unique_lock<std::mutex> m_lock;
    int m_exceptions;
};

inline constexpr std::string_view poisoned_lock_text = "poisoned lock: another task failed inside";
inline constexpr std::string_view no_session_text = "no active encoder";

}
