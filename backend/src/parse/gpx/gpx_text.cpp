/*
 * Text passes over raw GPX that run beside the XML parser. strip_xml_comments and
 * xml_nesting_depth serve the depth guard and the extension scan. repair_gpx_text builds the text
 * for a second parse after a strict one fails. Bytes that are not valid UTF-8 are read as
 * windows-1252 and re-encoded, the encoding declaration is removed, longitude 180 is rewritten as
 * -180, and some point children are cut out. wrap_longitude_180 and remove_elements build a new
 * string only when they change something.
 */
#include "parse/gpx/gpx_text.h"

#include "parse/csv/text_scan.h"

#include <array>

namespace tl::gpx {

std::string_view strip_xml_comments(std::string_view text, std::string& storage)
{
    // The common case with no comments returns a view of the input without copying.
    if (text.find("<!--") == std::string_view::npos)
        return text;
    storage = strip_xml_comments(text);
    return storage;
}

std::string strip_xml_comments(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t open = text.find("<!--", pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, open - pos));
        // Searching from the opening itself makes "<!-->" a whole comment.
        size_t close = text.find("-->", open);
        // An unclosed comment drops everything after its opening.
        if (close == std::string_view::npos)
            return out;
        // 3 is the length of "-->".
        pos = close + 3;
    }
}

// Counts open elements. Each '<' not followed by '!', '?' or '/' goes one deeper, while a closing
// tag or "/>" goes one back up, never below zero; "<a><b/></a>" peaks at 2.
size_t xml_nesting_depth(std::string_view text)
{
    size_t depth = 0;
    size_t deepest = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            // A '<' as the very last character still counts as an opening.
            if (i + 1 == text.size()) {
                deepest = std::max(deepest, ++depth);
                break;
            }
            char next = text[i + 1];
            if (next == '!' || next == '?')
                continue;
            if (next == '/') {
                if (depth)
                    --depth;
                continue;
            }
            deepest = std::max(deepest, ++depth);
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '>') {
            if (depth)
                --depth;
        }
    }
    return deepest;
}

namespace {

// WHATWG windows-1252 for 0x80 to 0x9F; every other byte maps to itself.
constexpr std::array<char16_t, 32> WINDOWS_1252_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes at most suffice, since every input here is either a single byte or a table entry
// below 0x10000.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string from_windows_1252(std::string_view bytes)
{
    std::string out;
    // Leaves room for bytes above 0x7F that grow to two or three bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        append_utf8(out, b >= 0x80 && b <= 0x9F ? WINDOWS_1252_HIGH[b - 0x80] : char32_t { b });
    }
    return out;
}

// Removes the first encoding="..." or encoding='...' attribute when it lies before the first "?>",
// so `<?xml version="1.0" encoding="X"?>` becomes `<?xml version="1.0" ?>`. This way no declared
// encoding is left describing text that is now UTF-8.
void drop_encoding_declaration(std::string& text)
{
    size_t end = text.find("?>");
    if (end == std::string::npos)
        return;
    size_t at = text.find("encoding=");
    // 9 is the length of "encoding=".
    if (at == std::string::npos || at + 9 >= end)
        return;
    char quote = text[at + 9];
    if (quote != '"' && quote != '\'')
        return;
    size_t close = text.find(quote, at + 10);
    if (close == std::string::npos || close >= end)
        return;
    // Only the attribute goes; the space before it stays.
    text.erase(at, close + 1 - at);
}

// The parser takes longitudes in [-180, 180); 180 names the same meridian as -180.
// Each pass copies once, so a file with many hits stays linear.
void wrap_longitude_180(std::string& text)
{
    std::string out;
    size_t copied = 0;
    size_t pos = 0;
    // Only double-quoted lon attributes are examined. lon="180.0" or lon=" 180 " becomes
    // lon="-180"; any other value is copied unchanged.
    while ((pos = text.find("lon=\"", pos)) != std::string::npos) {
        size_t begin = pos + 5;
        size_t close = text.find('"', begin);
        if (close == std::string::npos)
            break;
        auto value = text::read_decimal(text::trim(std::string_view(text).substr(begin, close - begin)));
        if (value && *value == 180) {
            out.append(text, copied, begin - copied);
            out.append("-180");
            // Copying resumes at the closing quote, so the old value is skipped but the quote is
            // kept.
            copied = close;
        }
        pos = close + 1;
    }
    if (copied == 0)
        return;
    out.append(text, copied);
    text = std::move(out);
}

// Matches name only as a whole element name: "<speed>", "<speed/>" and "<speed a=...>" match,
// while "<speeding>" does not.
bool opens_element(std::string_view text, size_t at, std::string_view name)
{
    if (text.substr(at + 1, name.size()) != name)
        return false;
    size_t after = at + 1 + name.size();
    if (after >= text.size())
        return false;
    char c = text[after];
    return c == '>' || c == '/' || text::space_at(text, after);
}

// Cuts each element of this name, from its tag through its first closing tag. An opening with no
// closing tag stops the pass and keeps the rest of the text as it is.
void remove_elements(std::string& text, std::string_view name)
{
    std::string opening = "<" + std::string(name);
    std::string closing = "</" + std::string(name) + ">";
    std::string out;
    size_t copied = 0;
    size_t pos = 0;
    bool removed = false;
    while ((pos = text.find(opening, pos)) != std::string::npos) {
        if (!opens_element(text, pos, name)) {
            pos += 1;
            continue;
        }
        size_t tag_end = text.find('>', pos);
        size_t resume;
        if (tag_end != std::string::npos && text[tag_end - 1] == '/') {
            // A self-closing element has nothing after it to remove.
            resume = tag_end + 1;
        } else {
            size_t close = text.find(closing, pos);
            if (close == std::string::npos)
                break;
            resume = close + closing.size();
        }
        out.append(text, copied, pos - copied);
        copied = pos = resume;
        removed = true;
    }
    if (!removed)
        return;
    out.append(text, copied);
    text = std::move(out);
}

// Point children cut out before the retry. Prefixed forms such as "<x:speed>" are kept, because
// the search needs '<' followed directly by the name.
constexpr std::string_view GPX10_POINT_CHILDREN[] = { "course", "magvar", "url", "urlname", "speed" };

}

std::string repair_gpx_text(std::string_view bytes)
{
    // Conversion comes first so the later passes work on UTF-8 text.
    std::string text = text::is_valid_utf8(bytes) ? std::string(bytes) : from_windows_1252(bytes);
    drop_encoding_declaration(text);
    wrap_longitude_180(text);
    for (auto name : GPX10_POINT_CHILDREN)
        remove_elements(text, name);
    return text;
}

}
