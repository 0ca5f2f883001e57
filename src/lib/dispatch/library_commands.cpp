/*
 * Implements the list, save and delete commands for the gauge, profile and draft libraries through
 * three helpers that take the Library as a parameter. A listing runs list_library on the blocking
 * pool. A save validates and serialises the item inside the handler and writes the bytes
 * atomically on the pool. A delete removes the item inline. Errors from argument reads or library
 * calls become the command's error result, and successful saves and deletes answer null.
 */
#include "dispatch/library_commands.h"

#include "dispatch/try.h"
#include "files/atomic_write.h"
#include "library/library_items.h"

namespace tl {

namespace {

Outcome list_command(Library library)
{
    // library is captured by value, so the work keeps nothing from the call.
    return BlockingWork([library]() -> CommandResult { return respond_json_list(list_library(library)); });
}

// The item is checked and serialised where it lies in the request; only the
// bytes travel to the blocking pool.
Outcome save_command(Call const& call, Library library, std::string_view key)
{
    auto item = call.args().value_ref(key);
    if (!item)
        return CommandResult(std::unexpected(std::move(item).error()));
    // Any error from preparing the save is returned before anything is queued, so a rejected item
    // never reaches the pool.
    auto write = prepare_library_save(library, **item);
    if (!write)
        return CommandResult(std::unexpected(std::move(write).error()));
    return BlockingWork([write = std::move(*write)]() -> CommandResult {
        auto written = write_atomic(write.path, write.bytes);
        if (!written)
            return std::unexpected(std::move(written).error());
        return CommandAnswer::null();
    });
}

Outcome delete_command(Call const& call, Library library)
{
    auto id = call.args().string("id");
    if (!id)
        return CommandResult(std::unexpected(std::move(id).error()));
    auto deleted = delete_library_item(library, *id);
    if (!deleted)
        return CommandResult(std::unexpected(std::move(deleted).error()));
    return CommandResult(CommandAnswer::null());
}

}

// Each wrapper ignores AppState. The save key names the request field that holds the item, e.g.
// "gauge" for the gauge library.
Outcome list_gauges_command(AppState&, Call const&) { return list_command(Library::Gauges); }
Outcome save_gauge_command(AppState&, Call const& call) { return save_command(call, Library::Gauges, "gauge"); }
Outcome delete_gauge_command(AppState&, Call const& call) { return delete_command(call, Library::Gauges); }
Outcome list_profiles_command(AppState&, Call const&) { return list_command(Library::Profiles); }
Outcome save_profile_command(AppState&, Call const& call) { return save_command(call, Library::Profiles, "profile"); }
Outcome delete_profile_command(AppState&, Call const& call) { return delete_command(call, Library::Profiles); }
Outcome list_drafts_command(AppState&, Call const&) { return list_command(Library::Drafts); }
Outcome save_draft_command(AppState&, Call const& call) { return save_command(call, Library::Drafts, "draft"); }
Outcome delete_draft_command(AppState&, Call const& call) { return delete_command(call, Library::Drafts); }

}
