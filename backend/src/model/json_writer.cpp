/*
 * Writes text as a quoted JSON string into a caller-provided buffer and returns the position after
 * the closing quote. Runs of printable ASCII and valid multi-byte sequences are copied in one
 * piece. Quotes, backslashes and control bytes are escaped, and each byte that does not start a
 * valid sequence becomes a three-byte replacement. No bound is checked, so the caller needs room
 * for six bytes per input byte plus two quotes.
 */
#include "model/json_writer.h"

#include "base/utf8.h"

namespace tl {

char* JsonWriter::write_string(char* out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    auto put = [&](std::string_view piece) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    };
    *out++ = '"';
    size_t plain_start = 0;
    size_t i = 0;
    // flush copies the pending plain run [plain_start, i) before any escape or replacement is
    // written.
    auto flush = [&] { put(text.substr(plain_start, i - plain_start)); };
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            size_t length = utf8_sequence_length(text, i);
            // A zero length replaces only this byte; the bytes after it are examined again from
            // the next position.
            if (length) {
                i += length;
                continue;
            }
            flush();
            put("\xEF\xBF\xBD");
            plain_start = ++i;
            continue;
        }
        flush();
        switch (c) {
        case '"':
            put("\\\"");
            break;
        case '\\':
            put("\\\\");
            break;
        case '\b':
            put("\\b");
            break;
        case '\f':
            put("\\f");
            break;
        case '\n':
            put("\\n");
            break;
        case '\r':
            put("\\r");
            break;
        case '\t':
            put("\\t");
            break;
        default:
            put("\\u00");
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
        }
        plain_start = ++i;
    }
    flush();
    *out++ = '"';
    return out;
}

}
