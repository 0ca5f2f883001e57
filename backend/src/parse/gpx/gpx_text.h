#pragma once

// Textual passes over a GPX file that run beside the XML parser: comment
// removal, the nesting guard and the repairs tried when the first parse fails.

#include <string>
#include <string_view>

namespace tl::gpx {

inline constexpr size_t MAX_GPX_DEPTH = 256;

// The text without comments, in `storage` when anything was removed;
// otherwise the input itself.
std::string_view strip_xml_comments(std::string_view text, std::string& storage);
std::string strip_xml_comments(std::string_view text);

size_t xml_nesting_depth(std::string_view text);

std::string repair_gpx_text(std::string_view bytes);

}
