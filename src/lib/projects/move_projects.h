#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace tl {

inline constexpr char const* already_projects_folder = "That is already the projects folder.";
inline constexpr char const* folder_inside_other = "Pick a folder that isn't inside the current one, or the other way round.";

// Moves every project of `from` into `to` (created first): loose project
// files, and project folders with their project files and thumbnail; names
// taken in `to` get " 2", " 3"... Anything else stays. The first move that
// fails ends it with its error; the projects moved before stay moved.
std::expected<uint64_t, std::string> move_projects(std::string const& from, std::string const& to);

}
