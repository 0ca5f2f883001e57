#pragma once

#include <expected>
#include <string>

namespace tl {

// A library folder inside the application data folder, created with its
// ancestors when missing. The error is the data folder's ("unknown path") or
// the system's text.
std::expected<std::string, std::string> gauges_dir();
std::expected<std::string, std::string> profiles_dir();
std::expected<std::string, std::string> drafts_dir();

}
