/*
 * Carries a failure as one of five kinds plus a message. Only parse failures also keep the name of
 * the format being read. ParseResult pairs any value type with it through std::expected.
 */
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tl {

// The telemetry library's one error type; `display()` is the text the page shows.
class ParseError {
public:
    // Each kind selects the prefix that display() puts before the message.
    enum class Kind { Io, UnsupportedType, Parse, NoTelemetry, Serialization };

    static ParseError io(std::string system_text) { return { Kind::Io, {}, std::move(system_text) }; }
    static ParseError unsupported_type(std::string extension) { return { Kind::UnsupportedType, {}, std::move(extension) }; }
    static ParseError parse(std::string format, std::string message) { return { Kind::Parse, std::move(format), std::move(message) }; }
    static ParseError no_telemetry(std::string text) { return { Kind::NoTelemetry, {}, std::move(text) }; }
    static ParseError serialization(std::string text) { return { Kind::Serialization, {}, std::move(text) }; }

    Kind kind() const { return m_kind; }
    std::string const& format() const { return m_format; }
    std::string const& message() const { return m_message; }
    std::string display() const;

private:
    // Private, so errors are made only through the named factories, which leave the format empty
    // for every kind but Parse.
    ParseError(Kind kind, std::string format, std::string message)
        : m_kind(kind), m_format(std::move(format)), m_message(std::move(message)) { }

    Kind m_kind;
    std::string m_format;
    std::string m_message;
};

template<typename T>
using ParseResult = std::expected<T, ParseError>;

}
