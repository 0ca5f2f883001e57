#pragma once

#include <string>
#include <string_view>

namespace tl {

// A path in the folder where nothing exists yet, not even a dangling link:
// the name itself, else the stem followed by " 2", " 3"... and the suffix,
// which is ".overlay.json" only when the name ends so in lower case.
std::string unique_destination(std::string_view folder, std::string_view name);

}
