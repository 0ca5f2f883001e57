/*
 * String helpers for project names and paths, plus conversion of a stat time to milliseconds and
 * link-resolving canonicalisation. last_component and parent_folder both go through trim_trailing,
 * so trailing separators and "." components never change their answers.
 */
#include "projects/project_paths.h"

#include "base/os_error.h"

#include <cstdlib>
#include <memory>

namespace tl {

namespace {

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string_view trim_trailing(std::string_view path)
{
    // Strips separators and trailing "." components until neither remains: "a/b/./" becomes
    // "a/b/.", then "a/b/", then "a/b"; a lone "/" is kept.
    for (;;) {
        while (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
        if (path == ".")
            return path;
        if (path.size() >= 2 && path.ends_with("/."))
            path.remove_suffix(1);
        else
            return path;
    }
}

}

bool is_project_file(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.size() < project_file_ending.size())
        return false;
    auto ending = name.substr(name.size() - project_file_ending.size());
    // Only the name is lowered, so project_file_ending must be lower case: "Trip.OVERLAY.JSON"
    // matches.
    for (size_t i = 0; i < ending.size(); ++i)
        if (ascii_lower(ending[i]) != project_file_ending[i])
            return false;
    return true;
}

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

std::string_view last_component(std::string_view path)
{
    path = trim_trailing(path);
    if (path.empty() || path == "/" || path == ".")
        return {};
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name == ".." ? std::string_view {} : name;
}

std::string parent_folder(std::string_view path)
{
    path = trim_trailing(path);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

// Worked example: 1 s and 123456789 ns give 1000 + 1234567 / 10000 = 1123.4567 ms; the last two
// nanosecond digits are dropped.
double modified_ms(struct stat const& info)
{
    if (info.st_mtim.tv_sec < 0)
        return 0;
    // Whole 100-ns ticks; the seconds and the fraction are added as doubles,
    // as their sum in ticks would not fit a double exactly.
    return double(info.st_mtim.tv_sec) * 1000 + double(info.st_mtim.tv_nsec / 100) / 10'000;
}

bool path_within(std::string_view inner, std::string_view outer)
{
    if (!inner.starts_with(outer))
        return false;
    // The prefix must end at a component boundary: "/a/bc" is not within "/a/b", but "/a/b/c" is;
    // an outer of "/" contains every absolute path.
    return inner.size() == outer.size() || outer.ends_with('/') || inner[outer.size()] == '/';
}

std::expected<std::string, std::string> canonical_path(std::string const& path)
{
    // realpath allocates the result when given no buffer; the unique_ptr frees it on every path
    // out.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::unexpected(last_os_error_text());
    return std::string(resolved.get());
}

}
