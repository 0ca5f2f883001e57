#pragma once

#include "dispatch/command.h"
#include "resolve/job_file.h"

#include <chrono>
#include <functional>

namespace tl {

struct SendTiming {
    std::chrono::milliseconds poll { 150 };
    std::chrono::milliseconds deadline { 300'000 };
};

// Hands the job to a running bridge and answers once its result arrives or
// the deadline passes. The waits are timers on the runtime: no thread is
// held while the editor imports. `answer` is called exactly once, from a
// runtime worker or, for the failures found before the job is written,
// before this returns.
void send_job(JobRequest job, std::function<void(CommandResult)> answer, SendTiming timing = {});

}
