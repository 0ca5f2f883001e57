/*
 * Derives text from the embedded Lua bridge script: its version line, and the form an install
 * writes, with the comms folder path prepended as a Lua long-bracket literal.
 */
#include "resolve/bridge_script.h"

#include "parse/csv/text_scan.h"
#include "resolve/user_folders.h"

namespace tl {

std::optional<std::string> bridge_script_version()
{
    constexpr std::string_view prefix = "local VERSION = ";
    std::string_view text = embedded_bridge_script();
    // Splits on LF, strips a trailing CR and surrounding spaces, and returns at the first matching
    // line; a script without one gives nullopt.
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = text::trim(line);
        if (!line.starts_with(prefix))
            continue;
        line.remove_prefix(prefix.size());
        // Every leading and trailing double quote goes, not just one pair.
        while (line.starts_with('"'))
            line.remove_prefix(1);
        while (line.ends_with('"'))
            line.remove_suffix(1);
        return std::string(line);
    }
    return std::nullopt;
}

std::expected<std::string, std::string> lua_long_string(std::string_view path)
{
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return std::unexpected("The comms folder's path holds a line break, which the bridge script cannot carry: " + text::utf8_lossy(path));
    // Example: for "a]==" at level 2 the body is "a]==]==]", and "]==]" first occurs at index 1,
    // not 4. Level 3 gives "a]==]===]", where "]===]" first occurs at 4, so the result is
    // "[===[a]==]===]".
    for (size_t level = 2;; ++level) {
        std::string close = "]" + std::string(level, '=') + "]";
        // The literal ends at the first closing sequence, which may begin
        // inside the path ("a]==" followed by "]==]").
        std::string body = std::string(path) + close;
        if (body.find(close) == path.size())
            return "[" + std::string(level, '=') + "[" + body;
    }
}

std::expected<std::string, std::string> bridge_script_text()
{
    auto dir = bridge_comms_dir();
    if (!dir)
        return std::unexpected(dir.error());
    auto literal = lua_long_string(*dir);
    if (!literal)
        return std::unexpected(literal.error());
    // The assignment comes before the script so that the variable is set when the script runs.
    std::string text = "TESSALOOM_COMMS_DIR = " + *literal + "\n\n";
    text += embedded_bridge_script();
    return text;
}

}
