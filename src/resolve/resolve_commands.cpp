/*
 * Adapts the bridge operations to the dispatcher. Each command reads its arguments from the call,
 * runs the matching bridge function and answers with the value as JSON or with its error text.
 * Sending a job is the only deferred command: its arguments are validated at once, and the work
 * runs later with the resolver that delivers the answer.
 */
#include "resolve/resolve_commands.h"

#include "dispatch/try.h"
#include "resolve/heartbeat.h"
#include "resolve/install.h"
#include "resolve/job_file.h"
#include "resolve/send_job.h"

namespace tl {

namespace {

CommandResult json_answer(nlohmann::ordered_json const& value)
{
    return CommandAnswer::json(value.dump());
}

// Fills job in argument order and stops at the first missing or malformed argument; the null
// answer only tells the caller that the read succeeded.
CommandResult send_job_arguments(Call const& call, JobRequest& job)
{
    auto args = call.args();
    auto list = TL_TRY(args.layer_list("layers"));
    auto layers = read_layers(list);
    // The reader's detail is prefixed with the argument and command names, as in "invalid args
    // `layers` for command `...`: missing field `x`".
    if (!layers)
        return std::unexpected("invalid args `layers` for command `" + std::string(call.name) + "`: " + layers.error());
    job.layers = std::move(*layers);
    job.mode = TL_TRY(args.string("mode"));
    job.position = TL_TRY(args.string("position"));
    job.exportWidth = TL_TRY(args.u32("exportWidth"));
    job.exportHeight = TL_TRY(args.u32("exportHeight"));
    job.sendId = TL_TRY(args.string("sendId"));
    job.recordFrame = TL_TRY(args.i64_or_null("recordFrame"));
    return CommandAnswer::null();
}

}

Outcome resolve_status_command(AppState&, Call const&)
{
    return json_answer(status_json(read_heartbeat()));
}

Outcome resolve_install_state_command(AppState&, Call const&)
{
    return json_answer(install_state_json(bridge_install_state()));
}

Outcome resolve_install_bridge_command(AppState&, Call const&)
{
    auto paths = install_bridge();
    if (!paths)
        return CommandResult(std::unexpected(paths.error()));
    // The joined paths are answered as one JSON string, not as a list.
    return CommandAnswer::json(nlohmann::json(std::move(*paths)));
}

Outcome resolve_prepare_layers_dir_command(AppState&, Call const& call)
{
    auto outputDir = call.args().string("outputDir");
    if (!outputDir)
        return CommandResult(std::unexpected(outputDir.error()));
    auto dir = prepare_layers_dir(*outputDir);
    if (!dir)
        return CommandResult(std::unexpected(dir.error()));
    return CommandAnswer::json(nlohmann::json(std::move(*dir)));
}

Outcome resolve_send_job_command(AppState&, Call const& call)
{
    JobRequest job;
    // A failed argument read is answered right away, before any work is deferred.
    if (auto read = send_job_arguments(call, job); !read)
        return read;
    // The job is moved into the deferred work, so it lives on after this call until send_job takes
    // it.
    return DeferredWork([job = std::move(job)](Resolver resolve) mutable { send_job(std::move(job), std::move(resolve)); });
}

}
