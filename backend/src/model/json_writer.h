#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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
        char buffer[MAX_NUMBER_LENGTH];
        m_out.append(buffer, write_number(buffer, value));
    }

    void append_string(std::string_view text)
    {
        size_t length = m_out.size();
        m_out.resize(length + max_string_length(text));
        char* end = write_string(m_out.data() + length, text);
        m_out.resize(static_cast<size_t>(end - m_out.data()));
    }

    // Raw forms for callers that write into reserved room.
    static constexpr size_t MAX_NUMBER_LENGTH = 32;

    static char* write_number(char* out, double value)
    {
        if (!std::isfinite(value)) {
            std::memcpy(out, "null", 4);
            return out + 4;
        }
        // Below 10^5 a whole number's shortest form is its digits (the plain
        // form wins ties), and the integer path is several times faster.
        if (std::abs(value) < 1e5 && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
            return std::to_chars(out, out + MAX_NUMBER_LENGTH, static_cast<int64_t>(value)).ptr;
        return std::to_chars(out, out + MAX_NUMBER_LENGTH, value).ptr;
    }

    static size_t max_string_length(std::string_view text) { return text.size() * 6 + 2; }

    // Quoted and escaped. Bytes that are not valid UTF-8 are each written as
    // U+FFFD, so the output is valid JSON whatever the input holds.
    static char* write_string(char* out, std::string_view text);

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
