/*
 * Parses JSON through nlohmann's SAX events into a tree built here, so that each object key can be
 * checked against the keys already in that object before its value is placed. A stack holds
 * pointers to the open containers. Every value, scalar or container, goes into the top container,
 * under the saved key when that container is an object. The first repeated key or syntax error
 * stops the parse, and its message becomes the error.
 */
#include "model/strict_json.h"

#include <vector>

namespace tl {

namespace {

    using json = nlohmann::json;

    class StrictBuilder {
    public:
        using number_integer_t = json::number_integer_t;
        using number_unsigned_t = json::number_unsigned_t;
        using number_float_t = json::number_float_t;
        using string_t = json::string_t;
        using binary_t = json::binary_t;

        bool null() { return put(json(nullptr)); }
        bool boolean(bool v) { return put(json(v)); }
        bool number_integer(number_integer_t v) { return put(json(v)); }
        bool number_unsigned(number_unsigned_t v) { return put(json(v)); }
        bool number_float(number_float_t v, string_t const&) { return put(json(v)); }
        bool string(string_t& v) { return put(json(std::move(v))); }
        bool binary(binary_t& v) { return put(json::binary(std::move(v))); }

        // The object is pushed after it is placed, so its members land inside it. The pointer
        // stays valid because its parent gets nothing new until this object is closed, and object
        // members, kept in a std::map, do not move.
        bool start_object(size_t)
        {
            json* slot = place(json::object());
            m_stack.push_back(slot);
            return true;
        }

        // The top of the stack is the object this key belongs to. The key is held until the next
        // value event places it.
        bool key(string_t& k)
        {
            if (m_stack.back()->contains(k)) {
                m_error = "duplicate field `" + k + "`";
                return false;
            }
            m_key = std::move(k);
            return true;
        }

        bool end_object()
        {
            m_stack.pop_back();
            return true;
        }

        bool start_array(size_t)
        {
            json* slot = place(json::array());
            m_stack.push_back(slot);
            return true;
        }

        bool end_array()
        {
            m_stack.pop_back();
            return true;
        }

        // Keeps the library's message; returning false ends the parse.
        bool parse_error(size_t, std::string const&, nlohmann::detail::exception const& error)
        {
            m_error = error.what();
            return false;
        }

        json& root() { return m_root; }
        std::string const& error() const { return m_error; }

    private:
        json* place(json value)
        {
            if (m_stack.empty()) {
                m_root = std::move(value);
                return &m_root;
            }
            json& parent = *m_stack.back();
            if (parent.is_array()) {
                parent.push_back(std::move(value));
                return &parent.back();
            }
            return &(parent[m_key] = std::move(value));
        }

        bool put(json value)
        {
            place(std::move(value));
            return true;
        }

        json m_root;
        std::vector<json*> m_stack;
        std::string m_key;
        std::string m_error;
    };

}

std::expected<json, std::string> parse_json_refusing_repeats(std::string_view text)
{
    StrictBuilder builder;
    bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok)
        return std::unexpected(builder.error().empty() ? std::string("invalid JSON") : builder.error());
    return std::move(builder.root());
}

}
