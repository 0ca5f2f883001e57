/*
 * Spawns the invoke tool for tests with HOME and the XDG data and cache folders pointed into a
 * TempFolder, and sends stdout and stderr to files in that folder. start_invoke only launches the
 * process. finish_invoke waits for the child and then reads both files into a Run, so callers may
 * start several processes before finishing any. invoke does both steps in one call.
 */
#pragma once

#include "files/temp_folder.h"

#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tl::testing {

// status is the child's exit code, or -1 when it did not exit normally or never started.
struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

struct Started {
    pid_t pid = -1;
    std::string out_path;
    std::string err_path;
};

// Starts the tool with the user's folders pointed into `home`; its output
// goes to files named after `tag`.
inline Started start_invoke(TempFolder const& home, std::vector<std::string> arguments, std::string const& tag = "")
{
    // The tool path becomes argv[0]; arguments is taken by value so that it can be changed here.
    arguments.insert(arguments.begin(), std::string(TESSALOOM_BINARY_DIR) + "/tessaloom-invoke");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The three redirected variables come first and their inherited copies are dropped below, so
    // each appears once.
    std::vector<std::string> variables = { "HOME=" + home.root(), "XDG_DATA_HOME=" + home.path("data"), "XDG_CACHE_HOME=" + home.path("cache") };
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        if (!variable.starts_with("HOME=") && !variable.starts_with("XDG_DATA_HOME=") && !variable.starts_with("XDG_CACHE_HOME="))
            variables.emplace_back(variable);
    }
    // argv and envp point into the strings held by arguments and variables, which stay alive until
    // posix_spawn returns.
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Different tags keep concurrent processes from sharing output files; an empty tag gives plain
    // stdout and stderr.
    Started started { -1, home.path("stdout" + tag), home.path("stderr" + tag) };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, started.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, started.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The file actions open both files in the child before exec and truncate anything an earlier
    // run left.
    if (posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

inline Run finish_invoke(Started const& started)
{
    Run run;
    if (started.pid > 0) {
        int status = 0;
        // Blocks until the child ends, so the output files are complete when they are read below.
        waitpid(started.pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.out = file_text(started.out_path);
    run.err = file_text(started.err_path);
    return run;
}

inline Run invoke(TempFolder const& home, std::vector<std::string> arguments)
{
    return finish_invoke(start_invoke(home, std::move(arguments)));
}

}
