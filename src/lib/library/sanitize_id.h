#pragma once

#include <string>
#include <string_view>

namespace tl {

// The file stem of a library item: every character that is neither
// Alphabetic nor Numeric in the Unicode sense, nor "-", "." or "_", becomes
// "_", one for one, so letters and digits of every script survive and path
// separators, colons and blanks never reach a file name. An ill-formed UTF-8
// sequence counts as one character.
std::string sanitize_id(std::string_view id);

}
