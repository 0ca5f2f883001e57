/*
 * Delivers a job to the editor bridge through files in the comms folder and waits for its answer
 * without blocking a thread. send_job checks for layers and a live heartbeat, clears any old
 * result and writes job.txt atomically under a millisecond id. poll then runs again on a timer
 * until a result.txt carrying that id appears or the deadline passes. The shared Pending record
 * carries the paths, id, deadline and the answer callback across those timer runs.
 */
#include "resolve/send_job.h"

#include "files/atomic_write.h"
#include "runtime/runtime.h"
#include "resolve/comms_file.h"
#include "resolve/heartbeat.h"
#include "resolve/user_folders.h"

#include <asio/steady_timer.hpp>

#include <memory>

#include <unistd.h>

namespace tl {

namespace {

constexpr char const* not_running = "The Tessaloom bridge isn't running in Resolve. In Resolve: Workspace -> Scripts -> Tessaloom.";
constexpr char const* no_answer = "DaVinci Resolve didn't respond in time. Is the bridge still running?";
// The bridge took the job and has not answered: it may still be importing,
// and a resend would place the layers twice.
constexpr char const* taken_no_answer = "Resolve did not respond within five minutes. Check the timeline before retrying; an import may still be running.";

// Kept alive by the shared_ptr that each timer wait captures; once no wait is scheduled, the last
// copy is dropped and the timer goes with it.
struct Pending {
    std::string id;
    std::string job_path;
    std::string result_path;
    std::chrono::steady_clock::time_point deadline;
    SendTiming timing;
    std::function<void(CommandResult)> answer;
    asio::steady_timer timer { runtime_context() };
};

void poll(std::shared_ptr<Pending> pending)
{
    // A result with a different id belongs to another send and is left in place.
    if (auto text = read_comms_file(pending->result_path); text && text_id(*text) == pending->id) {
        ::unlink(pending->result_path.c_str());
        // The result is consumed: the file is removed before answering, so no later poll can match
        // it again.
        pending->answer(CommandAnswer::json(result_json(parse_result(*text)).dump()));
        return;
    }
    // Past the deadline, a missing job.txt means the bridge has taken the job, so a different
    // message warns against resending.
    if (std::chrono::steady_clock::now() >= pending->deadline) {
        auto job = read_comms_file(pending->job_path);
        if (!job) {
            pending->answer(std::unexpected(taken_no_answer));
            return;
        }
        // Only our own job is withdrawn; a later send's job is not ours to delete.
        if (text_id(*job) == pending->id)
            ::unlink(pending->job_path.c_str());
        pending->answer(std::unexpected(no_answer));
        return;
    }
    // The wait's error code is ignored, so poll runs again whether the timer fired or was
    // cancelled.
    pending->timer.expires_after(pending->timing.poll);
    pending->timer.async_wait([pending](std::error_code) { poll(pending); });
}

}

void send_job(JobRequest job, std::function<void(CommandResult)> answer, SendTiming timing)
{
    // These early failures call answer before returning, and nothing has been written yet.
    if (job.layers.empty())
        return answer(std::unexpected("No layers to send."));
    if (!read_heartbeat().running)
        return answer(std::unexpected(not_running));
    auto dir = create_comms_dir();
    if (!dir)
        return answer(std::unexpected(dir.error()));
    auto pending = std::make_shared<Pending>();
    pending->result_path = *dir + "/result.txt";
    pending->job_path = *dir + "/job.txt";
    ::unlink(pending->result_path.c_str());
    // The id is the current Unix time in milliseconds; two sends within the same millisecond would
    // share an id.
    pending->id = std::to_string(unix_milliseconds());
    if (auto written = write_atomic(pending->job_path, job_text(pending->id, job)); !written)
        return answer(std::unexpected(written.error()));
    pending->deadline = std::chrono::steady_clock::now() + timing.deadline;
    pending->timing = timing;
    pending->answer = std::move(answer);
    // The first check runs at once, and later ones follow every timing.poll (150 ms by default)
    // until timing.deadline (300 000 ms by default).
    poll(std::move(pending));
}

}
