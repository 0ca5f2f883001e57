#pragma once

#include "export/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tl {

// How a child ended: an exit code, or the signal that killed it.
struct ExitStatus {
    bool signaled = false;
    int value = 0; // exit code, or signal number when signaled
    bool core_dumped = false;

    bool success() const { return !signaled && value == 0; }
};

// "exit code: 1", "exit code: 0xc0000005" (top bit set), "signal: 9 (SIGKILL)".
std::string exit_status_text(ExitStatus const&);
std::string exit_code_text(uint32_t code);

enum class Stdio { Null, Pipe };

struct SpawnOptions {
    Stdio in = Stdio::Null;
    Stdio out = Stdio::Null;
    Stdio err = Stdio::Null;
};

// A started program in a process group of its own, with no shell in between.
// The exit status is kept once reaped, so asking again is always safe.
class ChildProcess {
public:
    // A program without "/" is looked up on PATH. The error is the errno of
    // the failed start (exec failures included).
    static std::expected<ChildProcess, int> spawn(std::string const& program, std::vector<std::string> const& args, SpawnOptions);

    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;
    ~ChildProcess();

    UniqueFd take_stdin() { return std::move(m_stdin); }
    UniqueFd take_stdout() { return std::move(m_stdout); }
    UniqueFd take_stderr() { return std::move(m_stderr); }

    // Without waiting: the status once it has exited, nothing while it runs.
    std::expected<std::optional<ExitStatus>, int> try_wait();
    // Waits without limit.
    std::expected<ExitStatus, int> wait();
    // Waits at most `limit`; nothing when it is still running then.
    std::expected<std::optional<ExitStatus>, int> wait_for(std::chrono::milliseconds limit);
    // SIGKILL, unless it has been reaped already.
    void kill();

    pid_t pid() const { return m_pid; }

private:
    ChildProcess() = default;
    void reap_if_needed();

    pid_t m_pid = -1;
    UniqueFd m_pidfd;
    std::optional<ExitStatus> m_status;
    UniqueFd m_stdin;
    UniqueFd m_stdout;
    UniqueFd m_stderr;
};

struct RunOutput {
    ExitStatus status;
    bool timed_out = false;
    std::string out;
    std::string err;
};

// Runs a program to its end with standard input on the null device,
// capturing the streams asked for; killed when it outlives `limit`.
std::expected<RunOutput, int> run_captured(std::string const& program, std::vector<std::string> const& args, SpawnOptions, std::chrono::milliseconds limit);

// Writes to a pipe whose reader is gone fail with EPIPE instead of killing us.
void ignore_sigpipe_once();

}
