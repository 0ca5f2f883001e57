#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tl {

// Plain file access by path for the page. Errors are the system's text.
std::expected<std::string, std::string> read_text_file(std::string const& path);
std::expected<void, std::string> save_text_file(std::string const& path, std::string_view contents);
std::expected<std::string, std::string> read_binary_file(std::string const& path);
std::expected<void, std::string> save_binary_file(std::string const& path, std::string_view bytes);
std::expected<void, std::string> delete_file(std::string const& path);
bool file_exists(std::string const& path);

// A NUL would cut the path short at the system call and name another file.
inline constexpr char const* nul_in_path = "file name contained an unexpected NUL byte";
inline bool has_nul(std::string_view path)
{
    return path.find('\0') != std::string_view::npos;
}

// Creates `path` and every missing ancestor; an existing folder is fine.
std::expected<void, std::string> create_folders(std::string const& path);

}
