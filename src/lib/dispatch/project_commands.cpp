/*
 * Adapts the project-folder operations to commands. Each handler reads its string arguments from
 * the call and returns the first read error at once. It then moves the values into blocking work
 * that performs the disk operation. Failures from the operation become the command's error.
 * Listings and scans answer JSON, a move answers its result as decimal text, and a delete answers
 * null.
 */
#include "dispatch/project_commands.h"

#include "projects/delete_project.h"
#include "projects/list_projects.h"
#include "projects/move_projects.h"
#include "projects/scan_watch_dir.h"

namespace tl {

namespace {

// Wraps a message as an immediate error outcome, so argument faults are answered without touching
// the pool.
Outcome failed(std::string error)
{
    return CommandResult(std::unexpected(std::move(error)));
}

}

Outcome list_projects_command(AppState&, Call const& call)
{
    auto dir = call.args().string("dir");
    if (!dir)
        return failed(std::move(dir).error());
    return BlockingWork([dir = std::move(*dir)]() -> CommandResult {
        auto entries = list_projects(dir);
        if (!entries)
            return std::unexpected(std::move(entries).error());
        return CommandAnswer::json(project_entries_json(*entries));
    });
}

Outcome delete_project_command(AppState&, Call const& call)
{
    auto args = call.args();
    auto file = args.string("file");
    if (!file)
        return failed(std::move(file).error());
    // An absent folder is not an error. Only a failed read stops the command, and the optional is
    // passed on as it is.
    auto folder = args.optional_string("folder");
    if (!folder)
        return failed(std::move(folder).error());
    return BlockingWork([file = std::move(*file), folder = std::move(*folder)]() -> CommandResult {
        auto deleted = delete_project(file, folder);
        if (!deleted)
            return std::unexpected(std::move(deleted).error());
        return CommandAnswer::null();
    });
}

Outcome move_projects_command(AppState&, Call const& call)
{
    auto args = call.args();
    auto from = args.string("from");
    if (!from)
        return failed(std::move(from).error());
    auto to = args.string("to");
    if (!to)
        return failed(std::move(to).error());
    return BlockingWork([from = std::move(*from), to = std::move(*to)]() -> CommandResult {
        auto moved = move_projects(from, to);
        if (!moved)
            return std::unexpected(std::move(moved).error());
        // The number returned by move_projects is sent as its decimal string, which the page reads
        // as JSON.
        return CommandAnswer::json(std::to_string(*moved));
    });
}

Outcome scan_watch_dir_command(AppState&, Call const& call)
{
    auto dir = call.args().string("dir");
    if (!dir)
        return failed(std::move(dir).error());
    return BlockingWork([dir = std::move(*dir)]() -> CommandResult {
        auto entries = scan_watch_dir(dir);
        if (!entries)
            return std::unexpected(std::move(entries).error());
        return CommandAnswer::json(watch_entries_json(*entries));
    });
}

}
