/*
 * Serialises library items and measures their nesting without recursion. Checks stored text as one
 * strict JSON object within the nesting cap, and strips white space outside strings. The check
 * drives nlohmann's SAX reader with a handler that builds nothing, so a file is validated without
 * building a value tree.
 */
#include "library/library_json.h"

#include <algorithm>
#include <vector>

namespace tl {

size_t json_nesting(nlohmann::json const& value, size_t limit)
{
    if (!value.is_structured())
        return 0;
    struct Level {
        nlohmann::json::const_iterator next, end;
    };
    // Each level holds an iterator pair, and this stack replaces recursion. Example: {"a":[{}]}
    // finds the array at depth 2 and the inner object at 3, giving 3.
    std::vector<Level> path { { value.cbegin(), value.cend() } };
    size_t deepest = 1;
    while (!path.empty()) {
        auto& top = path.back();
        if (top.next == top.end) {
            path.pop_back();
            continue;
        }
        nlohmann::json const& child = *top.next++;
        if (!child.is_structured())
            continue;
        deepest = std::max(deepest, path.size() + 1);
        // Stops once past the limit, so the result is at most limit + 1.
        if (deepest > limit)
            break;
        path.push_back({ child.cbegin(), child.cend() });
    }
    return deepest;
}

std::expected<std::string, std::string> library_json_text(nlohmann::json const& value, JsonLayout layout)
{
    try {
        // An indent of -1 asks dump for no white space. dump throws, for instance on a string that
        // is not valid UTF-8, and its text becomes the error.
        return value.dump(layout == JsonLayout::Pretty ? 2 : -1);
    } catch (nlohmann::json::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

namespace {

// Checks the shape while the reader walks the text; builds nothing.
class ObjectTextCheck {
public:
    using json = nlohmann::json;

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(json::number_integer_t) { return value(); }
    bool number_unsigned(json::number_unsigned_t) { return value(); }
    bool number_float(json::number_float_t, json::string_t const&) { return value(); }
    bool string(json::string_t&) { return value(); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(size_t) { return open(true); }
    bool key(json::string_t&) { return true; }
    bool end_object() { return close(); }
    bool start_array(size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(size_t, std::string const&, nlohmann::detail::exception const&) { return false; }

private:
    // A scalar counts only inside a container, and open refuses an array as the outermost value.
    bool value() { return m_depth > 0; }
    bool open(bool object)
    {
        if (m_depth == 0 && !object)
            return false;
        return ++m_depth <= max_library_nesting;
    }
    bool close()
    {
        --m_depth;
        return true;
    }

    size_t m_depth = 0;
};

}

bool is_library_object_text(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        return false;
    ObjectTextCheck check;
    try {
        // strict refuses any text after the object, and a handler that returns false ends the
        // parse with false.
        return nlohmann::json::sax_parse(text.begin(), text.end(), &check, nlohmann::json::input_format_t::json, true);
    } catch (nlohmann::json::exception const&) {
        return false;
    }
}

size_t compact_json_text(std::string_view text, char* out)
{
    size_t written = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (in_string) {
            // Inside a string, a backslash copies the next byte as well, so an escaped quotation
            // mark does not end the string.
            out[written++] = c;
            if (c == '\\' && i + 1 < text.size())
                out[written++] = text[++i];
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        in_string = c == '"';
        out[written++] = c;
    }
    return written;
}

void compact_json_text(std::string& text)
{
    // Works in place because written never runs ahead of i.
    text.resize(compact_json_text(text, text.data()));
}

}
