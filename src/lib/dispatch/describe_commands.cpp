/*
 * Builds a JSON array with one object per table entry, in table order, and returns it
 * pretty-printed with a two-space indent. Each argument's type name and optional flag both come
 * from its single ArgDefs type value.
 */
#include "dispatch/command_table.h"

#include <nlohmann/json.hpp>

namespace tl {

std::string describe_commands()
{
    auto commands = nlohmann::json::array();
    for (auto const& entry : command_entries()) {
        auto args = nlohmann::json::array();
        for (auto const& arg : entry.args) {
            args.push_back({
                { "key", arg.key },
                { "type", arg_type_name(arg.type) },
                { "optional", arg_type_optional(arg.type) },
            });
        }
        commands.push_back({
            { "name", entry.name },
            { "runs", entry.runs == Runs::RequestThread ? "inline" : "task" },
            { "body", entry.body == Body::Raw ? "raw" : "json" },
            { "args", std::move(args) },
        });
    }
    return commands.dump(2);
}

}
