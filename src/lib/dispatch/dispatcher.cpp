/*
 * Looks up a request's command, runs its handler on the calling thread or on a runtime task, and
 * sends the handler's Outcome to the request's resolver. A plain result is answered at once.
 * Deferred work is started with a resolver that answers only once. Blocking work goes to the
 * blocking pool, and its answer is handed back through a new task when the handler ran on a
 * worker. Any exception from a handler, from blocking work or from a deferred start becomes an
 * error message instead of escaping.
 */
#include "dispatch/dispatcher.h"

#include "dispatch/command_table.h"
#include "runtime/runtime.h"

#include <atomic>
#include <exception>
#include <memory>

namespace tl {

namespace {

// Nothing a handler throws crosses the bridge; it becomes the call's message.
Outcome run_handler(CommandEntry const& entry, AppState& app, CommandRequest const& request)
{
    try {
        // The table row's args become the call's declared list, so args() builds Arguments against
        // what the command declares it reads.
        Call call { request.name, request.payload, request.headers, entry.args };
        return entry.handler(app, call);
    } catch (std::exception const& error) {
        return CommandResult(std::unexpected(std::string(error.what())));
    } catch (...) {
        return CommandResult(std::unexpected(std::string("command failed")));
    }
}

CommandResult run_blocking(BlockingWork& work)
{
    try {
        return work();
    } catch (std::exception const& error) {
        return std::unexpected(std::string(error.what()));
    } catch (...) {
        return std::unexpected(std::string("command failed"));
    }
}

// A deferred start that throws still answers, unless it already has.
void start_deferred(DeferredWork& work, Resolver resolve)
{
    // The flag is shared, so the copy of once kept by the work and the one used by the catch
    // blocks see the same state. The exchange lets only the first answer through, so a throw after
    // the work has resolved sends nothing more.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto once = [answered, resolve](CommandResult result) {
        if (!answered->exchange(true))
            resolve(std::move(result));
    };
    try {
        work(once);
    } catch (std::exception const& error) {
        once(std::unexpected(std::string(error.what())));
    } catch (...) {
        once(std::unexpected(std::string("command failed")));
    }
}

void answer(Outcome outcome, Resolver resolve, bool on_worker)
{
    // An empty resolver is replaced by a no-op, so every branch below can call it without
    // checking.
    if (!resolve)
        resolve = [](CommandResult) { };
    if (auto* result = std::get_if<CommandResult>(&outcome)) {
        resolve(std::move(*result));
        return;
    }
    if (auto* deferred = std::get_if<DeferredWork>(&outcome)) {
        start_deferred(*deferred, std::move(resolve));
        return;
    }
    // Blocking work leaves the worker free; its answer comes back to one.
    spawn_blocking([work = std::get<BlockingWork>(std::move(outcome)), resolve = std::move(resolve), on_worker]() mutable {
        CommandResult result = run_blocking(work);
        if (!on_worker) {
            resolve(std::move(result));
            return;
        }
        // On a worker, the result is posted back as a new task instead of being resolved on the
        // blocking thread.
        spawn_task([resolve = std::move(resolve), result = std::move(result)]() mutable { resolve(std::move(result)); });
    });
}

}

bool invoke_handler(AppState& app, CommandRequest request)
{
    CommandEntry const* entry = find_command(request.name);
    if (!entry)
        return false;
    // The resolver is moved out before the handler runs because run_handler only takes the request
    // by const reference.
    if (entry->runs == Runs::RequestThread) {
        Resolver resolve = std::move(request.resolve);
        answer(run_handler(*entry, app, request), std::move(resolve), false);
        return true;
    }
    // app is captured by reference, so the AppState must outlive every spawned task.
    spawn_task([entry, &app, request = std::move(request)]() mutable {
        Resolver resolve = std::move(request.resolve);
        answer(run_handler(*entry, app, request), std::move(resolve), true);
    });
    return true;
}

}
