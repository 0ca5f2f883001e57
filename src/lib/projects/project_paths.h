#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace tl {

inline constexpr std::string_view project_file_ending = ".overlay.json";
inline constexpr std::string_view thumbnail_name = "thumbnail.jpg";

// A visible name ending in ".overlay.json" in any ASCII letter case.
bool is_project_file(std::string_view name);

// The folder joined with a name: no separator is added after one already
// there, and an empty folder gives the name alone.
std::string join_path(std::string_view folder, std::string_view name);

// The last component of a path, trailing separators and "." ignored; empty
// for a root or a ".." component.
std::string_view last_component(std::string_view path);

// The folder a path lies in, as given: "." for a bare name.
std::string parent_folder(std::string_view path);

// Milliseconds since 1970 with 100-nanosecond resolution; 0 before 1970.
double modified_ms(struct stat const& info);

// The absolute form with links followed, or the system's text.
std::expected<std::string, std::string> canonical_path(std::string const& path);

// True when `inner` is `outer` or lies inside it, compared by components.
bool path_within(std::string_view inner, std::string_view outer);

}
