/*
 * Spawns a child with posix_spawn. Each standard stream goes to /dev/null or to a pipe whose
 * parent end the ChildProcess keeps. The child is tracked by its pid and, when pidfd_open
 * succeeds, by a pidfd. The first successful wait caches the exit status in m_status, so later
 * waits, kill and the destructor can tell the child is reaped. run_captured drains stdout and
 * stderr with poll until both close or a deadline passes, waits for exit in the time left, and on
 * timeout kills and reaps the child.
 */
#include "export/child_process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tl {

std::string exit_code_text(uint32_t code)
{
    // Codes with the top bit set print as hex, e.g. 2147483649 prints as "exit code: 0x80000001".
    // Smaller codes stay decimal.
    if (code & 0x80000000u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", code);
        return std::string("exit code: 0x") + hex;
    }
    return "exit code: " + std::to_string(code);
}

std::string exit_status_text(ExitStatus const& status)
{
    if (!status.signaled)
        return exit_code_text(static_cast<uint32_t>(status.value));
    std::string text = "signal: " + std::to_string(status.value);
    // When sigabbrev_np returns null for an unknown number, only the number is shown. For example,
    // 9 gives "signal: 9 (SIGKILL)".
    if (char const* abbrev = sigabbrev_np(status.value))
        text += std::string(" (SIG") + abbrev + ")";
    if (status.core_dumped)
        text += " (core dumped)";
    return text;
}

// With SIGPIPE ignored process-wide, a write to a child's closed stdin fails with EPIPE instead of
// ending this process. call_once installs the setting on the first call only.
void ignore_sigpipe_once()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

static ExitStatus status_from_wait(int raw)
{
    ExitStatus status;
    if (WIFSIGNALED(raw)) {
        status.signaled = true;
        status.value = WTERMSIG(raw);
        status.core_dumped = WCOREDUMP(raw);
    } else {
        status.value = WEXITSTATUS(raw);
    }
    return status;
}

namespace {

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

std::expected<Pipe, int> make_pipe()
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of children spawned later. The dup2 in the spawn actions gives
    // the child its own stream without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(errno);
    return Pipe { UniqueFd(fds[0]), UniqueFd(fds[1]) };
}

// The attributes and descriptor plan of one spawn, freed on every path.
struct SpawnPlan {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnPlan()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnPlan()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

}

std::expected<ChildProcess, int> ChildProcess::spawn(std::string const& program, std::vector<std::string> const& args, SpawnOptions options)
{
    ignore_sigpipe_once();

    UniqueFd null_fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!null_fd)
        return std::unexpected(errno);

    ChildProcess child;
    SpawnPlan plan;
    // The child's ends are held here until spawn returns and are then closed by their destructors.
    // Without that close, the parent would never see end of file on the child's output.
    std::array<UniqueFd, 3> child_ends;
    std::array<Stdio, 3> modes { options.in, options.out, options.err };
    for (int stream = 0; stream < 3; ++stream) {
        if (modes[stream] == Stdio::Null) {
            posix_spawn_file_actions_adddup2(&plan.actions, null_fd.get(), stream);
            continue;
        }
        auto pipe = make_pipe();
        if (!pipe)
            return std::unexpected(pipe.error());
        if (stream == 0) {
            // Whole frames fit the pipe at once more often; refusal is harmless.
            ::fcntl(pipe->write.get(), F_SETPIPE_SZ, 1 << 20);
            child_ends[0] = std::move(pipe->read);
            child.m_stdin = std::move(pipe->write);
        } else {
            child_ends[stream] = std::move(pipe->write);
            (stream == 1 ? child.m_stdout : child.m_stderr) = std::move(pipe->read);
        }
        posix_spawn_file_actions_adddup2(&plan.actions, child_ends[stream].get(), stream);
    }

    // The child gets SIGPIPE back at its default action and an empty signal mask. Otherwise the
    // ignore set above would be inherited across exec.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&plan.attr, &defaults);
    posix_spawnattr_setsigmask(&plan.attr, &empty);
    // Process group 0 puts the child in a new group of its own, led by its pid.
    posix_spawnattr_setpgroup(&plan.attr, 0);
    posix_spawnattr_setflags(&plan.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto const& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // A bare name is looked up on PATH by posix_spawnp. A name containing any slash is used as the
    // path it gives.
    bool const search = program.find('/') == std::string::npos;
    pid_t pid = -1;
    int rc = search ? ::posix_spawnp(&pid, program.c_str(), &plan.actions, &plan.attr, argv.data(), environ)
                    : ::posix_spawn(&pid, program.c_str(), &plan.actions, &plan.attr, argv.data(), environ);
    // posix_spawn reports failure through its return value, not errno, so rc is the error
    // returned.
    if (rc != 0)
        return std::unexpected(rc);
    child.m_pid = pid;
    // If pidfd_open fails, waits fall back to short sleeps and kill uses the plain pid.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
        child.m_pidfd = UniqueFd(pidfd);
    }
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_pidfd(std::move(other.m_pidfd))
    , m_status(std::exchange(other.m_status, std::nullopt))
    , m_stdin(std::move(other.m_stdin))
    , m_stdout(std::move(other.m_stdout))
    , m_stderr(std::move(other.m_stderr))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        reap_if_needed();
        m_pid = std::exchange(other.m_pid, -1);
        m_pidfd = std::move(other.m_pidfd);
        m_status = std::exchange(other.m_status, std::nullopt);
        m_stdin = std::move(other.m_stdin);
        m_stdout = std::move(other.m_stdout);
        m_stderr = std::move(other.m_stderr);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    reap_if_needed();
}

void ChildProcess::reap_if_needed()
{
    // A child dropped unreaped would stay a zombie; a live one is left to run.
    if (m_pid > 0 && !m_status)
        (void)try_wait();
}

std::expected<std::optional<ExitStatus>, int> ChildProcess::try_wait()
{
    // Once the child is reaped, the cached status is returned, since waiting on the pid again
    // would fail.
    if (m_status)
        return m_status;
    int raw = 0;
    pid_t rc;
    do {
        rc = ::waitpid(m_pid, &raw, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return std::unexpected(errno);
    if (rc == 0)
        return std::optional<ExitStatus> {};
    m_status = status_from_wait(raw);
    return m_status;
}

std::expected<ExitStatus, int> ChildProcess::wait()
{
    if (m_status)
        return *m_status;
    int raw = 0;
    pid_t rc;
    do {
        rc = ::waitpid(m_pid, &raw, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return std::unexpected(errno);
    m_status = status_from_wait(raw);
    return *m_status;
}

std::expected<std::optional<ExitStatus>, int> ChildProcess::wait_for(std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto status = try_wait();
        if (!status || *status)
            return status;
        // Each round waits at most one second on the pidfd, which becomes readable when the child
        // exits, or 10 ms when there is no pidfd, then checks again. A limit of 0 therefore checks
        // only once.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::optional<ExitStatus> {};
        if (m_pidfd) {
            pollfd fd { m_pidfd.get(), POLLIN, 0 };
            ::poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
}

void ChildProcess::kill()
{
    // Does nothing when there is no child or the child is already reaped, since its pid could
    // belong to another process by then.
    if (m_pid <= 0 || m_status)
        return;
    if (m_pidfd && ::syscall(SYS_pidfd_send_signal, m_pidfd.get(), SIGKILL, nullptr, 0) == 0)
        return;
    // Unreaped, so the pid cannot have been reused.
    ::kill(m_pid, SIGKILL);
}

std::expected<RunOutput, int> run_captured(std::string const& program, std::vector<std::string> const& args, SpawnOptions options, std::chrono::milliseconds limit)
{
    options.in = Stdio::Null;
    auto child = ChildProcess::spawn(program, args, options);
    if (!child)
        return std::unexpected(child.error());

    RunOutput result;
    auto const deadline = std::chrono::steady_clock::now() + limit;
    std::array<UniqueFd, 2> streams { child->take_stdout(), child->take_stderr() };
    std::array<std::string*, 2> sinks { &result.out, &result.err };
    char buffer[16384];
    // Each round polls only the streams still open. A read of 0, or a failure other than EINTR,
    // closes that stream. The loop ends when both streams are closed or the deadline passes.
    while (!result.timed_out && (streams[0] || streams[1])) {
        std::array<pollfd, 2> fds {};
        int count = 0;
        std::array<int, 2> which {};
        for (int i = 0; i < 2; ++i) {
            if (streams[i]) {
                fds[count] = { streams[i].get(), POLLIN, 0 };
                which[count++] = i;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        // A poll error other than EINTR ends draining early, and the child is still waited for
        // below.
        int ready = ::poll(fds.data(), count, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (int k = 0; k < count; ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0)
                sinks[which[k]]->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                streams[which[k]].reset();
        }
    }
    if (!result.timed_out) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left after draining bounds the exit wait. A child that closes its streams but
        // keeps running past the deadline is counted as timed out.
        auto status = child->wait_for(std::max(left, std::chrono::milliseconds(0)));
        if (!status)
            return std::unexpected(status.error());
        if (*status) {
            result.status = **status;
            return result;
        }
        result.timed_out = true;
    }
    // A timed-out child is killed and then waited for without a limit, so any returned result
    // carries its final status.
    child->kill();
    auto status = child->wait();
    if (!status)
        return std::unexpected(status.error());
    result.status = *status;
    return result;
}

}
