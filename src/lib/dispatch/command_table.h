#pragma once

#include "app/app_state.h"
#include "dispatch/arg_def.h"
#include "dispatch/arguments.h"
#include "dispatch/command.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tl {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What a handler sees of its request.
struct Call {
    std::string_view name;
    Payload const& payload;
    HeaderList const& json_headers;
    // What the command's table row declares it reads; the dispatcher always
    // sets it, a handler called without it reads unchecked.
    std::optional<ArgDefs> declared = std::nullopt;

    Arguments args() const { return declared ? Arguments(name, payload, *declared) : Arguments(name, payload); }
};

// Work a task hands to the blocking pool; its result is answered from a worker.
using BlockingWork = std::function<CommandResult()>;
// Work that answers later by itself, waiting on the runtime's timers rather
// than holding a thread: started with the resolver, it calls it exactly once.
using DeferredWork = std::function<void(Resolver)>;
using Outcome = std::variant<CommandResult, BlockingWork, DeferredWork>;

enum class Runs { RequestThread, Task };

// A JSON object of keyed arguments, or raw bytes with string headers.
enum class Body { Json, Raw };

struct CommandEntry {
    std::string_view name;
    Runs runs;
    Outcome (*handler)(AppState&, Call const&);
    Body body;
    // The keys (or headers) the handler reads, in the order it reads them.
    ArgDefs args;
};

// The entry whose name is exactly `name`, or nullptr.
CommandEntry const* find_command(std::string_view name);

// Every command, in table order.
std::vector<std::string_view> command_names();
std::span<CommandEntry const> command_entries();

// The table as JSON, for the page's contract check: per command its name,
// where it runs ("inline" or "task"), its body ("json" or "raw") and its
// arguments (key, type, optional).
std::string describe_commands();

}
