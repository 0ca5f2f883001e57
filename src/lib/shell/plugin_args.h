/*
 * Reads typed plugin arguments from a JSON object and phrases failures in one shared format. Each
 * reader returns either the value or an error message. The optional readers treat a missing key
 * and a JSON null alike. first_error then lets a caller read several arguments and report only the
 * first failure.
 */
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tl::shell {

// Argument readers of plugin operations, with the bridge's wording.
inline std::string plugin_arg_error(std::string_view key, std::string_view command, std::string_view detail)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

// The first failure among several readings, if any.
template<typename... Results>
std::optional<std::string> first_error(Results const&... results)
{
    std::optional<std::string> error;
    ((error || results ? void() : void(error = results.error())), ...);
    return error;
}

inline std::expected<std::string, std::string> required_string(
    nlohmann::json const& args, std::string_view key, std::string_view command)
{
    auto found = args.find(key);
    // A missing key is reported with the command and key named again inside the detail text.
    if (found == args.end())
        return std::unexpected(plugin_arg_error(key, command,
            "command " + std::string(command) + " missing required key " + std::string(key)));
    if (!found->is_string())
        return std::unexpected(plugin_arg_error(key, command, "expected a string"));
    return found->get<std::string>();
}

inline std::expected<std::optional<std::string>, std::string> optional_string(
    nlohmann::json const& args, std::string_view key, std::string_view command)
{
    auto found = args.find(key);
    // Absent and null both give an empty optional; any other non-string value is an error.
    if (found == args.end() || found->is_null())
        return std::optional<std::string>();
    if (!found->is_string())
        return std::unexpected(plugin_arg_error(key, command, "expected a string or null"));
    return std::optional<std::string>(found->get<std::string>());
}

inline std::expected<bool, std::string> optional_bool(
    nlohmann::json const& args, std::string_view key, std::string_view command, bool fallback)
{
    auto found = args.find(key);
    // Absent or null gives the caller's fallback; only a real JSON boolean is accepted otherwise,
    // so 0 or "true" is rejected.
    if (found == args.end() || found->is_null())
        return fallback;
    if (!found->is_boolean())
        return std::unexpected(plugin_arg_error(key, command, "expected a boolean"));
    return found->get<bool>();
}

}
