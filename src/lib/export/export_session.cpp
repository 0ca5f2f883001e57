/*
 * Feeds ffmpeg's standard input and manages its end. Writers take numbered turns in the order the
 * commands took VideoState's lock. write_behind then runs each write on a detached thread, so at
 * most one write is in flight, and a failed write is reported by the next call. Writes block in
 * poll on the pipe and on an eventfd, so abort_writers can wake them. shutdown aborts and waits
 * for the writers, closes the pipe, gives ffmpeg about three seconds to end, then kills it; an
 * ExportSession triggers this when it is destroyed.
 */
#include "export/export_session.h"

#include "base/os_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <thread>

namespace tl {

using namespace std::chrono_literals;

// Enough idle frames for a batch of the driver (at most 128 MiB of frames)
// and the one whose tail may still sit in the pipe.
static constexpr size_t kept_frame_bytes = size_t(288) << 20;

// If eventfd fails, m_wake stays empty and write falls back to polling the pipe every 100 ms,
// checking m_aborted between waits.
EncoderInput::EncoderInput(ChildProcess child, UniqueFd stdin_pipe, std::shared_ptr<StderrTail> tail)
    : m_child(std::move(child))
    , m_stdin(std::move(stdin_pipe))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_tail(std::move(tail))
    , m_frames(kept_frame_bytes)
{
}

EncoderInput::~EncoderInput()
{
    shutdown();
}

// Tickets count up from 0 and m_pending counts live turns, which is the count wait_writers waits
// to reach zero.
std::unique_ptr<EncoderInput::Turn> EncoderInput::take_turn()
{
    std::lock_guard lock(m_mutex);
    ++m_pending;
    return std::unique_ptr<Turn>(new Turn(*this, m_next_ticket++));
}

bool EncoderInput::Turn::wait()
{
    std::unique_lock lock(m_input.m_mutex);
    // The predicate also accepts an abort, so a waiting writer is released during shutdown and not
    // left blocked.
    m_input.m_changed.wait(lock, [&] { return m_input.m_serving == m_ticket || m_input.m_aborted; });
    return !m_input.m_aborted;
}

EncoderInput::Turn::~Turn()
{
    {
        std::lock_guard lock(m_input.m_mutex);
        if (m_input.m_serving == m_ticket)
            ++m_input.m_serving;
        --m_input.m_pending;
    }
    m_input.m_changed.notify_all();
}

// The detached thread holds self, so the EncoderInput outlives the session while a write is still
// running.
std::expected<void, std::string> EncoderInput::write_behind(std::shared_ptr<EncoderInput> self, std::unique_ptr<Turn> turn, Write write)
{
    // The turn comes once every earlier write, the one behind included, is done.
    if (!turn->wait())
        return std::unexpected(std::string(no_session_text));
    if (auto failure = take_behind_failure())
        return std::unexpected(std::move(*failure));
    try {
        std::thread([self = std::move(self), turn = std::move(turn), write = std::move(write)]() mutable {
            auto result = write();
            // What the write held goes back before the next turn begins.
            write = nullptr;
            if (!result) {
                std::lock_guard lock(self->m_mutex);
                self->m_behind_failure = std::move(result.error());
            }
            // The turn is released only after any failure has been stored, so the next writer's
            // take_behind_failure sees it.
            turn.reset();
        }).detach();
    } catch (std::system_error const& error) {
        return std::unexpected(std::string("could not start the pipe writer: ") + error.what());
    }
    return {};
}

std::optional<std::string> EncoderInput::take_behind_failure()
{
    std::lock_guard lock(m_mutex);
    auto failure = std::move(m_behind_failure);
    m_behind_failure.reset();
    return failure;
}

void EncoderInput::wait_writers()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_pending == 0; });
}

void EncoderInput::abort_writers()
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    if (m_wake) {
        uint64_t one = 1;
        (void)!::write(m_wake.get(), &one, sizeof one);
    }
    m_changed.notify_all();
}

void EncoderInput::close_input()
{
    std::lock_guard lock(m_mutex);
    m_stdin.reset();
}

// With 1000 bytes written and 300 still queued in the pipe, 700 have been read. With the input
// closed, or if the query fails, the answer is 0.
uint64_t EncoderInput::consumed()
{
    // Read before the pipe's count, so a write in between only makes the
    // answer smaller.
    uint64_t const written = m_written.load(std::memory_order_acquire);
    std::lock_guard lock(m_mutex);
    int queued = 0;
    if (!m_stdin || ::ioctl(m_stdin.get(), FIONREAD, &queued) != 0 || queued < 0)
        return 0;
    return written - std::min<uint64_t>(written, uint64_t(queued));
}

std::string EncoderInput::failure_text(int error, bool exited)
{
    // ffmpeg's last words reach the reader just after it exits.
    if (exited)
        m_tail->wait_closed(1s);
    return os_error_text(error) + "\n" + stderr_tail(*m_tail);
}

std::expected<void, std::string> EncoderInput::write(std::string_view bytes, Pages pages)
{
    if (!m_stdin)
        return std::unexpected("ffmpeg stdin unavailable");
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        if (m_aborted)
            return std::unexpected(std::string(no_session_text));
        // Each call writes at most 1 GiB.
        size_t chunk = std::min<size_t>(bytes.size() - done, size_t(1) << 30);
        ssize_t n;
        if (pages == Pages::Lent) {
            iovec piece { const_cast<char*>(bytes.data() + done), chunk };
            n = ::vmsplice(m_stdin.get(), &piece, 1, SPLICE_F_NONBLOCK);
        } else {
            n = ::write(m_stdin.get(), bytes.data() + done, chunk);
        }
        if (n > 0) {
            done += static_cast<size_t>(n);
            m_written.fetch_add(uint64_t(n), std::memory_order_release);
            continue;
        }
        if (n == 0)
            return std::unexpected("failed to write whole buffer");
        if (errno == EINTR)
            continue;
        if (pages == Pages::Lent && (errno == EINVAL || errno == ENOSYS || errno == EPERM)) {
            pages = Pages::Copied; // splicing refused here: copy instead
            continue;
        }
        // The pipe is full: wait for room or for the eventfd that abort_writers signals, then try
        // again.
        if (errno == EAGAIN) {
            pollfd fds[2] = { { m_stdin.get(), POLLOUT, 0 }, { m_wake.get(), POLLIN, 0 } };
            ::poll(fds, m_wake ? 2 : 1, m_wake ? -1 : 100);
            continue;
        }
        error = errno;
        break;
    }
    if (!error)
        return {};

    bool exited = false;
    // Looks up to 40 times at 50 ms intervals (about 2 s) for ffmpeg to exit, so that the error
    // can use its exit status and final stderr. A failed status query stops the search.
    for (int look = 0; look < 40; ++look) {
        auto status = m_child.try_wait();
        if (!status)
            break;
        if (*status) {
            exited = true;
            // A clean exit before all frames arrived (a burn-in source shorter
            // than the range) has dropped frames; say so instead of succeeding.
            if ((*status)->success())
                return std::unexpected("ffmpeg finished before taking every frame — the output ends early (is the source video shorter than the export range?)");
            break;
        }
        if (m_aborted)
            return std::unexpected(std::string(no_session_text));
        std::this_thread::sleep_for(50ms);
    }
    return std::unexpected(failure_text(error, exited));
}

// Runs at most once. Waking and then waiting for the writers before closing the pipe keeps a
// writer from using a descriptor that is being closed. Closing the pipe gives ffmpeg end of input.
// There are 30 pauses of 100 ms before the kill, and a failed status query counts as ended.
void EncoderInput::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_shut_down)
            return;
        m_shut_down = true;
    }
    abort_writers();
    wait_writers();
    close_input();
    bool ended = false;
    for (int look = 0; look <= 30; ++look) {
        auto status = m_child.try_wait();
        if (!status || *status) {
            ended = true;
            break;
        }
        if (look == 30)
            break;
        std::this_thread::sleep_for(100ms);
    }
    if (!ended) {
        m_child.kill();
        (void)m_child.wait();
    }
}

// Detached writers may still hold the EncoderInput, so shutting it down here, rather than relying
// on its destructor, stops ffmpeg when the session goes away.
ExportSession::~ExportSession()
{
    if (m_input)
        m_input->shutdown();
}

void ExportSessionDeleter::operator()(ExportSession* session) const
{
    delete session;
}

// Takes the pointer by value, so the caller's session is released when this returns.
void shutdown_session(ExportSessionPtr session)
{
    // Dropping the session is the shutdown.
    session.reset();
}

}
