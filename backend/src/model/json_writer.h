#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace tl {

// Streaming JSON writer into one growing buffer. The caller writes keys and
// values in order; commas are placed here. Numbers use the shortest form that
// reads back to the same double; non-finite numbers become null.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out)
        : m_out(out)
    {
    }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Keys are written as given: callers pass either literal ASCII names or
    // text that goes through string escaping (see key_text).
    void key(std::string_view name)
    {
        separate();
        m_out += '"';
        m_out += name;
        m_out += "\":";
        m_need_comma = false;
    }

    void key_text(std::string_view text)
    {
        separate();
        append_string(text);
        m_out += ':';
        m_need_comma = false;
    }

    void number(double value)
    {
        separate();
        append_number(value);
        m_need_comma = true;
    }

    void integer(uint64_t value)
    {
        separate();
        char buffer[24];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_out.append(buffer, end);
        m_need_comma = true;
    }

    void boolean(bool value)
    {
        separate();
        m_out += value ? "true" : "false";
        m_need_comma = true;
    }

    void null()
    {
        separate();
        m_out += "null";
        m_need_comma = true;
    }

    void string(std::string_view text)
    {
        separate();
        append_string(text);
        m_need_comma = true;
    }

    std::string& buffer() { return m_out; }

    void append_number(double value)
    {
        if (!std::isfinite(value)) {
            m_out += "null";
            return;
        }
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_out.append(buffer, end);
    }

    // Quoted and escaped. Bytes that are not valid UTF-8 are each written as
    // U+FFFD, so the output is valid JSON whatever the input holds.
    void append_string(std::string_view text);

private:
    void separate()
    {
        if (m_need_comma)
            m_out += ',';
    }
    void open(char c)
    {
        separate();
        m_out += c;
        m_need_comma = false;
    }
    void close(char c)
    {
        m_out += c;
        m_need_comma = true;
    }

    std::string& m_out;
    bool m_need_comma = false;
};

}
