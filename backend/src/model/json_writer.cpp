#include "model/json_writer.h"

#include "model/utf8.h"

namespace tl {

void JsonWriter::append_string(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    m_out += '"';
    size_t plain_start = 0;
    size_t i = 0;
    auto flush = [&] {
        m_out.append(text.data() + plain_start, i - plain_start);
    };
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            size_t length = utf8_sequence_length(text, i);
            if (length) {
                i += length;
                continue;
            }
            flush();
            m_out += "\xEF\xBF\xBD";
            plain_start = ++i;
            continue;
        }
        flush();
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\b': m_out += "\\b"; break;
        case '\f': m_out += "\\f"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default:
            m_out += "\\u00";
            m_out += hex[c >> 4];
            m_out += hex[c & 0xF];
        }
        plain_start = ++i;
    }
    flush();
    m_out += '"';
}

}
