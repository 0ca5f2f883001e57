/*
 * Reads typed arguments out of a command's JSON payload and turns every failure into the message
 * the page shows. Each typed reader first calls lookup. When a declaration list was given, lookup
 * checks the key against it. It then refuses a raw-body payload and finds the key in the JSON
 * object, after which the reader checks kind and range. Error details reuse the JSON reader's
 * wording, built by unexpected_text with escaped strings and float text.
 */
#include "dispatch/arguments.h"

#include "model/gate_json.h"

#include <charconv>
#include <limits>

namespace tl {

namespace {

void append_escaped(std::string& out, std::string_view text)
{
    static char const hex[] = "0123456789abcdef";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u{";
                if (c >= 0x10)
                    out += hex[c >> 4];
                out += hex[c & 15];
                out += '}';
            } else {
                out += char(c);
            }
        }
    }
}

// Shortest round-trip text of the double, made to read as a float: 3 gives '3' from to_chars and
// becomes '3.0', while 1e20 gives '1e+20' and loses its '+' to read '1e20'. Text that already
// holds a point, an exponent, 'inf' or 'nan' gets no suffix.
std::string float_text(double value)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".ein") == std::string::npos)
        text += ".0";
    if (auto plus = text.find("e+"); plus != std::string::npos)
        text.erase(plus + 1, 1);
    return text;
}

// How the reader names the value it found.
std::string unexpected_text(nlohmann::json const& value)
{
    using Type = nlohmann::json::value_t;
    // Integers print in full according to their stored signedness. A discarded value falls out of
    // the switch and is called 'unit value'.
    switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Type::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Type::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case Type::string: {
        std::string out = "string \"";
        append_escaped(out, value.get_ref<std::string const&>());
        out += '"';
        return out;
    }
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::binary: return "byte array";
    case Type::discarded: break;
    }
    return "unit value";
}

}

std::string invalid_type(nlohmann::json const& value, std::string_view expected)
{
    return "invalid type: " + unexpected_text(value) + ", expected " + std::string(expected);
}

std::string invalid_value(nlohmann::json const& value, std::string_view expected)
{
    return "invalid value: " + unexpected_text(value) + ", expected " + std::string(expected);
}

// Prefixes the detail with key and command: key 'x' of command 'c' gives "invalid args `x` for
// command `c`: " followed by the detail.
std::string Arguments::failure(std::string_view key, std::string_view detail) const
{
    std::string message = "invalid args `";
    message += key;
    message += "` for command `";
    message += m_command;
    message += "`: ";
    message += detail;
    return message;
}

std::expected<nlohmann::json const*, std::string> Arguments::lookup(std::string_view key, ArgType type, Presence presence) const
{
    // With declarations given, the key must be declared with exactly the type this reader asks
    // for. An undeclared key gives nullopt and fails as well. The message names the table row and
    // has no 'invalid args' prefix.
    if (m_declared && declared_type(*m_declared, key) != type) {
        return std::unexpected("command `" + std::string(m_command) + "` reads `" + std::string(key) + "` as "
            + std::string(arg_type_name(type)) + ", which its table row does not declare");
    }
    auto const* json = std::get_if<nlohmann::json>(&m_payload);
    // A raw-body payload has no keys to read.
    if (!json) {
        return std::unexpected(failure(key, "command " + std::string(m_command) + " expected a value for key " + std::string(key) + " but the IPC call used a bytes payload"));
    }
    nlohmann::json const* found = nullptr;
    // A payload that is not an object is read as one with no keys, so the key counts as absent
    // rather than as a type error.
    if (json->is_object()) {
        auto it = json->find(key);
        if (it != json->end())
            found = &*it;
    }
    // Optional reads map absent and null alike to nullptr. Required reads fail only when the key
    // is absent, so a present null reaches the caller's type check, and value() passes it on.
    if (presence == Presence::Optional)
        return found && !found->is_null() ? found : nullptr;
    if (!found)
        return std::unexpected(failure(key, "command " + std::string(m_command) + " missing required key " + std::string(key)));
    return found;
}

std::expected<std::string, std::string> Arguments::string(std::string_view key) const
{
    auto found = lookup(key, ArgType::String, Presence::Required);
    if (!found)
        return std::unexpected(found.error());
    if (!(*found)->is_string())
        return std::unexpected(failure(key, invalid_type(**found, "a string")));
    return (*found)->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> Arguments::optional_string(std::string_view key) const
{
    auto found = lookup(key, ArgType::OptionalString, Presence::Optional);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::optional<std::string> {};
    if (!(*found)->is_string())
        return std::unexpected(failure(key, invalid_type(**found, "a string")));
    return (*found)->get<std::string>();
}

std::expected<uint32_t, std::string> Arguments::u32(std::string_view key) const
{
    auto found = lookup(key, ArgType::U32, Presence::Required);
    if (!found)
        return std::unexpected(found.error());
    auto const& value = **found;
    // The parser keeps non-negative integers as unsigned and negatives as signed, so both branches
    // are range-checked. 4294967295 passes; 4294967296 and -1 are invalid values, while 1.0 or a
    // string is an invalid type.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() <= std::numeric_limits<uint32_t>::max())
            return uint32_t(value.get<uint64_t>());
        return std::unexpected(failure(key, invalid_value(value, "u32")));
    }
    if (value.is_number_integer()) {
        int64_t number = value.get<int64_t>();
        if (number >= 0 && number <= int64_t(std::numeric_limits<uint32_t>::max()))
            return uint32_t(number);
        return std::unexpected(failure(key, invalid_value(value, "u32")));
    }
    return std::unexpected(failure(key, invalid_type(value, "u32")));
}

std::expected<std::optional<int64_t>, std::string> Arguments::i64_or_null(std::string_view key) const
{
    auto found = lookup(key, ArgType::I64OrNull, Presence::Optional);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::optional<int64_t> {};
    auto const& value = **found;
    // An unsigned value above 9223372036854775807 cannot fit and is an invalid value. Any signed
    // value fits as it is.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
            return int64_t(value.get<uint64_t>());
        return std::unexpected(failure(key, invalid_value(value, "i64")));
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    return std::unexpected(failure(key, invalid_type(value, "i64")));
}

std::expected<double, std::string> Arguments::number(std::string_view key) const
{
    auto found = lookup(key, ArgType::Number, Presence::Required);
    if (!found)
        return std::unexpected(found.error());
    // Any JSON number is accepted, and integer ones are converted to double. The message names the
    // expected type 'f64'.
    if (!(*found)->is_number())
        return std::unexpected(failure(key, invalid_type(**found, "f64")));
    return (*found)->get<double>();
}

std::expected<std::optional<double>, std::string> Arguments::optional_number(std::string_view key) const
{
    auto found = lookup(key, ArgType::OptionalNumber, Presence::Optional);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::optional<double> {};
    if (!(*found)->is_number())
        return std::unexpected(failure(key, invalid_type(**found, "f64")));
    return (*found)->get<double>();
}

std::expected<bool, std::string> Arguments::boolean(std::string_view key) const
{
    auto found = lookup(key, ArgType::Boolean, Presence::Required);
    if (!found)
        return std::unexpected(found.error());
    if (!(*found)->is_boolean())
        return std::unexpected(failure(key, invalid_type(**found, "a boolean")));
    return (*found)->get<bool>();
}

std::expected<nlohmann::json, std::string> Arguments::value(std::string_view key) const
{
    auto found = lookup(key, ArgType::Value, Presence::Required);
    if (!found)
        return std::unexpected(found.error());
    // A present null is returned as it is; only an absent key fails.
    return **found;
}

std::expected<nlohmann::json const*, std::string> Arguments::value_ref(std::string_view key) const
{
    return lookup(key, ArgType::Value, Presence::Required);
}

std::expected<std::optional<Gate>, std::string> Arguments::gate(std::string_view key) const
{
    auto found = lookup(key, ArgType::Gate, Presence::Optional);
    if (!found)
        return std::unexpected(found.error());
    // read_gate receives the pointer even when it is nullptr for an absent or null key. Its error
    // text becomes the detail of the argument error.
    auto gate = read_gate(*found);
    if (!gate)
        return std::unexpected(failure(key, gate.error()));
    return *gate;
}

std::expected<nlohmann::json, std::string> Arguments::layer_list(std::string_view key) const
{
    auto found = lookup(key, ArgType::LayerList, Presence::Required);
    if (!found)
        return std::unexpected(found.error());
    if (!(*found)->is_array())
        return std::unexpected(failure(key, invalid_type(**found, "a sequence")));
    return **found;
}

}
