// The bridge's figures: status and install-state checks as the main thread
// runs them, a send's round trip through the real luajit bridge with the fake
// editor, and the idle bridge's CPU use.
//
//   bench_resolve_bridge [SENDS]
#include "app/app_state.h"
#include "dispatch/dispatcher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed to posix_spawnp so the child inherits HOME and XDG_DATA_HOME as
// main sets them.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Turns the asynchronous handler into a blocking call: the reply callback fulfils a promise and
// the caller waits on its future. The shared pointer gives the callback a copyable handle that
// keeps the promise alive until it answers.
tl::CommandResult invoke(tl::AppState& app, std::string name, nlohmann::json args)
{
    auto answer = std::make_shared<std::promise<tl::CommandResult>>();
    auto future = answer->get_future();
    tl::CommandRequest request { std::move(name), std::move(args), [answer](tl::CommandResult r) { answer->set_value(std::move(r)); }, {} };
    tl::invoke_handler(app, std::move(request));
    return future.get();
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The vector is taken by value, so sorting leaves the caller's copy alone. An even count averages
// the middle two: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median time of one inline call, in microseconds.
double inline_call_us(tl::AppState& app, char const* name)
{
    std::vector<double> times;
    for (int i = 0; i < 2000; ++i) {
        auto start = Clock::now();
        auto result = invoke(app, name, nlohmann::json::object());
        times.push_back(seconds(Clock::now() - start) * 1e6);
        if (!result)
            std::fprintf(stderr, "%s: %s\n", name, result.error().c_str());
    }
    return median(times);
}

// User plus system CPU time of a process, in clock ticks, read from its /proc stat line.
long cpu_ticks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The command name in parentheses may hold spaces or ')', so parsing starts two characters
    // after the last ')'.
    auto fields = text.substr(text.rfind(')') + 2);
    long utime = 0, stime = 0;
    // Skips the state and the ten fields after it, then takes utime and stime, the 14th and 15th
    // fields.
    std::sscanf(fields.c_str(), "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
    return utime + stime;
}

}

int main(int argc, char** argv)
{
    int sends = argc > 1 ? std::atoi(argv[1]) : 20;
    // mkdtemp fills in the Xs in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/tl-bench-resolve-XXXXXX";
    std::string home = mkdtemp(pattern);
    // These are set before the app state below exists, so paths it takes from them at creation
    // fall under the temporary folder.
    setenv("HOME", (home + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    unsetenv("PUBLIC");
    static tl::AppState app;

    auto installed = invoke(app, "resolve_install_bridge", nlohmann::json::object());
    if (!installed) {
        std::fprintf(stderr, "install: %s\n", installed.error().c_str());
        return 1;
    }
    // The install answer's body is a JSON string, and its value is passed to the host as the
    // script argument.
    std::string script = nlohmann::json::parse(installed->body).get<std::string>();
    std::string host = TESSALOOM_SOURCE_DIR "/tests/lua/e2e_host.lua";
    std::string tests = TESSALOOM_SOURCE_DIR "/tests/lua";
    std::string log = home + "/editor.log";
    std::vector<std::string> args { "luajit", host, tests, script, log };
    std::vector<char*> argv_child;
    for (auto& arg : args)
        argv_child.push_back(arg.data());
    argv_child.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null so it does not mix with the figures printed
    // here.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawnp(&pid, "luajit", &actions, nullptr, argv_child.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start luajit\n");
        return 1;
    }
    // Polls status up to 200 times, 50 ms apart (about 10 s), until it reports running. If it
    // never does, the timings still run.
    for (int i = 0; i < 200; ++i) {
        auto status = invoke(app, "resolve_status", nlohmann::json::object());
        if (status && nlohmann::json::parse(status->body)["running"] == true)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::printf("resolve_status, median of 2000: %.1f us\n", inline_call_us(app, "resolve_status"));
    std::printf("resolve_install_state, median of 2000: %.1f us\n", inline_call_us(app, "resolve_install_state"));

    std::string layers_dir = home + "/out/Tessaloom-Resolve";
    std::filesystem::create_directories(layers_dir);
    std::vector<double> trips;
    // Each send first writes its own one-byte layer file, so every job names an existing file.
    // Only the command call is timed.
    for (int i = 0; i < sends; ++i) {
        std::string layer = layers_dir + "/layer" + std::to_string(i) + ".mov";
        std::ofstream(layer) << "x";
        nlohmann::json job { { "layers", { { { "path", layer }, { "name", "L" }, { "x", 0 }, { "y", 0 }, { "w", 1 }, { "h", 1 } } } },
            { "mode", "separate" }, { "position", "start" }, { "exportWidth", 1920 }, { "exportHeight", 1080 }, { "sendId", "bench" } };
        auto start = Clock::now();
        auto result = invoke(app, "resolve_send_job", job);
        trips.push_back(seconds(Clock::now() - start));
        if (!result)
            std::fprintf(stderr, "send: %s\n", result.error().c_str());
    }
    std::printf("send round trip over %d sends: median %.3f s, max %.3f s\n", sends,
        median(trips), *std::max_element(trips.begin(), trips.end()));

    // 5 ticks at 100 per second over 10 s give 100 × 5 / 100 / 10 = 0.5 % of a core.
    long ticks_per_second = sysconf(_SC_CLK_TCK);
    long before = cpu_ticks(pid);
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    long after = cpu_ticks(pid);
    double wall = seconds(Clock::now() - start);
    std::printf("idle bridge CPU over %.1f s: %.3f %% of a core\n", wall,
        100.0 * double(after - before) / double(ticks_per_second) / wall);

    // Installs once more, then gives the child up to 100 × 50 ms = 5 s to exit before SIGKILL and
    // one last non-blocking waitpid.
    invoke(app, "resolve_install_bridge", nlohmann::json::object());
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) != pid; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, WNOHANG);
    std::filesystem::remove_all(home);
    return 0;
}
