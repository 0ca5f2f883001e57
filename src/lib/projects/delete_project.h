#pragma once

#include <expected>
#include <optional>
#include <string>

namespace tl {

inline constexpr char const* not_a_project_file = "not a project file";

// Deletes a project file (one already gone is fine). With its folder given,
// and only when that is the folder the file lies in, a folder left without
// project files loses its thumbnail and, once empty, itself; other files
// keep it.
std::expected<void, std::string> delete_project(std::string const& file, std::optional<std::string> const& folder);

}
