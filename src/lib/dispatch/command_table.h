#pragma once

#include "app/app_state.h"
#include "dispatch/arguments.h"
#include "dispatch/command.h"

#include <functional>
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

    Arguments args() const { return Arguments(name, payload); }
};

// Work a task hands to the blocking pool; its result is answered from a worker.
using BlockingWork = std::function<CommandResult()>;
// Work that answers later by itself, waiting on the runtime's timers rather
// than holding a thread: started with the resolver, it calls it exactly once.
using DeferredWork = std::function<void(Resolver)>;
using Outcome = std::variant<CommandResult, BlockingWork, DeferredWork>;

enum class Runs { RequestThread, Task };

struct CommandEntry {
    std::string_view name;
    Runs runs;
    Outcome (*handler)(AppState&, Call const&);
};

// The entry whose name is exactly `name`, or nullptr.
CommandEntry const* find_command(std::string_view name);

// Every command, in table order.
std::vector<std::string_view> command_names();

}
