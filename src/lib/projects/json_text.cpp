/*
 * Writes JSON string, null and number tokens straight onto a caller's string.
 */
#include "projects/json_text.h"

#include "base/shortest_decimal.h"
#include "base/utf8.h"

namespace tl {

void append_json_string(std::string& out, std::string_view text)
{
    std::string lossy;
    // Invalid UTF-8 is replaced first, and `lossy` owns that text while the view points at it.
    if (!is_valid_utf8(text)) {
        lossy = utf8_lossy(text, Utf8Replacement::PerInvalidRun);
        text = lossy;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if ((unsigned char)c < 0x20) {
                out += "\\u00";
                out += hex[(unsigned char)c >> 4];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void append_json_string_or_null(std::string& out, std::optional<std::string> const& text)
{
    if (text)
        append_json_string(out, *text);
    else
        out += "null";
}

void append_json_number(std::string& out, double value)
{
    out += shortest_decimal(value);
}

}
