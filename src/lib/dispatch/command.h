#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tl {

// A request whose body is bytes and whose arguments are ASCII headers.
struct RawBodyRequest {
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    // Header names compare without regard to ASCII case, as HTTP has them.
    std::optional<std::string_view> header(std::string_view name) const;
};

// One command's successful answer: JSON text, or raw bytes for the commands
// that answer with bytes.
struct CommandAnswer {
    enum class Kind { Json, Bytes };
    Kind kind = Kind::Json;
    std::string body;

    static CommandAnswer json(std::string text) { return { Kind::Json, std::move(text) }; }
    static CommandAnswer json(nlohmann::json const& value) { return { Kind::Json, value.dump() }; }
    static CommandAnswer null() { return { Kind::Json, "null" }; }
    static CommandAnswer bytes(std::string data) { return { Kind::Bytes, std::move(data) }; }
};

// A failure is the message string the page shows unchanged.
using CommandResult = std::expected<CommandAnswer, std::string>;

// Called exactly once per request, from whatever thread finished the work.
using Resolver = std::function<void(CommandResult)>;

struct CommandRequest {
    std::string name;
    std::variant<nlohmann::json, RawBodyRequest> payload;
    Resolver resolve;
    // The string headers of a JSON request (a raw-body request carries its
    // own): a raw-body command reads its headers before it refuses the body.
    std::vector<std::pair<std::string, std::string>> headers;
};

}
