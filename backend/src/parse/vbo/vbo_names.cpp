/*
 * Rebuilds column names that a logger cut short, using the [header] names as a reference.
 * rejoin_cut_names builds a WordTree from the header names, then walks the column tokens greedily,
 * extending each name word by word while the tree has a matching child. header_line_as_column maps
 * the header's spellings for position and speed onto the column names the reader recognises.
 */
#include "parse/vbo/vbo_names.h"

#include "parse/csv/text_scan.h"

#include <map>
#include <optional>
#include <string_view>

namespace tl::vbo {

namespace {

std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        size_t n;
        while (i < line.size() && (n = text::space_at(line, i)))
            i += n;
        size_t start = i;
        while (i < line.size() && !text::space_at(line, i))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The [header] names as a tree of words, so that a run of tokens is matched
// word by word however many names share their first words.
class WordTree {
public:
    explicit WordTree(std::span<std::string const> names)
    {
        m_nodes.emplace_back();
        for (auto const& name : names) {
            size_t node = 0;
            for (auto word : words_of(name)) {
                auto it = m_nodes[node].find(word);
                if (it == m_nodes[node].end()) {
                    // Node 0 is the root. A new word gets the index that the node pushed next will
                    // have, so every map value indexes m_nodes.
                    it = m_nodes[node].emplace(std::string(word), m_nodes.size()).first;
                    m_nodes.emplace_back();
                }
                node = it->second;
            }
        }
    }

    std::optional<size_t> child(size_t node, std::string_view word) const
    {
        auto it = m_nodes[node].find(word);
        if (it == m_nodes[node].end())
            return std::nullopt;
        return it->second;
    }

    bool has_child_starting_with(size_t node, std::string_view cut) const
    {
        // With the transparent comparator, lower_bound finds the first word not below the cut; if
        // any child starts with the cut, that one does, since words sharing a prefix sort
        // together.
        auto it = m_nodes[node].lower_bound(cut);
        return it != m_nodes[node].end() && std::string_view(it->first).starts_with(cut);
    }

private:
    std::vector<std::map<std::string, size_t, std::less<>>> m_nodes;
};

}

std::vector<std::string> rejoin_cut_names(std::span<std::string const> tokens, std::span<std::string const> header_names)
{
    WordTree tree(header_names);
    std::vector<std::string> names;
    size_t i = 0;
    while (i < tokens.size()) {
        std::string name = tokens[i];
        // A token that begins no header name passes through unchanged as a one-word name.
        auto node = tree.child(0, tokens[i]);
        ++i;
        while (node && i < tokens.size()) {
            if (auto next = tree.child(*node, tokens[i])) {
                node = next;
            } else if (tree.has_child_starting_with(*node, tokens[i])) {
                node.reset(); // a cut word ends the name
            } else {
                break;
            }
            name += ' ';
            name += tokens[i];
            ++i;
        }
        names.push_back(std::move(name));
    }
    return names;
}

std::string header_line_as_column(std::string const& header_name)
{
    if (header_name == "satellites")
        return "sats";
    if (header_name == "latitude")
        return "lat";
    if (header_name == "longitude")
        return "long";
    if (header_name == "velocity kmh")
        return "velocity";
    return header_name;
}

}
