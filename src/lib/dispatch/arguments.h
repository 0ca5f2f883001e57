#pragma once

#include "dispatch/arg_def.h"
#include "dispatch/command.h"
#include "model/track.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace tl {

using Payload = std::variant<nlohmann::json, RawBodyRequest>;

// Reads one command's keyed arguments. Every failure is the full argument
// error the page shows: "invalid args `key` for command `name`: " + detail.
class Arguments {
public:
    Arguments(std::string_view command, Payload const& payload)
        : m_command(command)
        , m_payload(payload)
    {
    }
    // A reader that refuses keys the command's table row does not declare
    // with the type asked for, so the table cannot drift from its handler.
    Arguments(std::string_view command, Payload const& payload, ArgDefs declared)
        : m_command(command)
        , m_payload(payload)
        , m_declared(declared)
    {
    }

    std::expected<std::string, std::string> string(std::string_view key) const;
    std::expected<std::optional<std::string>, std::string> optional_string(std::string_view key) const;
    std::expected<uint32_t, std::string> u32(std::string_view key) const;
    std::expected<std::optional<int64_t>, std::string> i64_or_null(std::string_view key) const;
    std::expected<double, std::string> number(std::string_view key) const;
    std::expected<std::optional<double>, std::string> optional_number(std::string_view key) const;
    std::expected<bool, std::string> boolean(std::string_view key) const;
    std::expected<nlohmann::json, std::string> value(std::string_view key) const;
    // The same value in place, valid as long as the request; nothing is copied.
    std::expected<nlohmann::json const*, std::string> value_ref(std::string_view key) const;
    std::expected<std::optional<Gate>, std::string> gate(std::string_view key) const;
    // An array of layer records, passed on as it is; its owner reads the records.
    std::expected<nlohmann::json, std::string> layer_list(std::string_view key) const;

private:
    enum class Presence { Required, Optional };

    // The key's value, nullptr when absent or null and optional; or the error.
    std::expected<nlohmann::json const*, std::string> lookup(std::string_view key, ArgType, Presence) const;
    std::string failure(std::string_view key, std::string_view detail) const;

    std::string_view m_command;
    Payload const& m_payload;
    std::optional<ArgDefs> m_declared;
};

// The JSON reader's wording for a value of the wrong kind or range, as in
// "invalid type: string \"x\", expected a boolean".
std::string invalid_type(nlohmann::json const& value, std::string_view expected);
std::string invalid_value(nlohmann::json const& value, std::string_view expected);

}
