/*
 * Suggests the shell command that installs ffmpeg on the running Linux distribution. The
 * os-release text is scanned for its ID and ID_LIKE lines, each split into words, and the ID words
 * are tried before the ID_LIKE ones. Each word's part before any hyphen is matched against a fixed
 * table of distribution names. Without a match, or without a readable file, a generic phrase about
 * the distribution's ffmpeg package is returned.
 */
#include "export/install_hint.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace tl {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> install_commands { {
    { "debian", "sudo apt install ffmpeg" },
    { "ubuntu", "sudo apt install ffmpeg" },
    { "fedora", "sudo dnf install ffmpeg-free" },
    { "arch", "sudo pacman -S ffmpeg" },
    { "opensuse", "sudo zypper install ffmpeg" },
    { "suse", "sudo zypper install ffmpeg" },
    { "alpine", "sudo apk add ffmpeg" },
    { "void", "sudo xbps-install ffmpeg" },
    { "gentoo", "sudo emerge media-video/ffmpeg" },
} };

constexpr std::string_view unknown_distribution = "your distribution's ffmpeg package";

// A value of an os-release line, with the shell quoting it may carry.
std::string_view unquoted(std::string_view value)
{
    // A value wrapped in a matching pair of double or single quotes loses them; a value with only
    // one quote is kept as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string_view::npos)
            end = text.size();
        // Runs of spaces give empty pieces, which are skipped.
        if (end > i)
            out.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

}

std::string ffmpeg_install_command(std::string_view os_release)
{
    std::vector<std::string_view> ids;
    std::vector<std::string_view> like;
    size_t start = 0;
    while (start < os_release.size()) {
        size_t end = os_release.find('\n', start);
        if (end == std::string_view::npos)
            end = os_release.size();
        std::string_view line = os_release.substr(start, end - start);
        // A repeated ID or ID_LIKE line replaces the words of the earlier one.
        if (line.starts_with("ID="))
            ids = words(unquoted(line.substr(3)));
        else if (line.starts_with("ID_LIKE="))
            like = words(unquoted(line.substr(8)));
        start = end + 1;
    }
    ids.insert(ids.end(), like.begin(), like.end());
    // For ID=linuxmint with ID_LIKE="ubuntu debian", linuxmint matches nothing and ubuntu gives
    // the apt command.
    for (auto id : ids) {
        // openSUSE names its releases "opensuse-leap", "opensuse-tumbleweed".
        auto family = id.substr(0, id.find('-'));
        for (auto const& [name, command] : install_commands) {
            if (family == name)
                return std::string(command);
        }
    }
    return std::string(unknown_distribution);
}

std::string ffmpeg_install_command()
{
    // The first file that opens is used even when it yields no match; the second is read only when
    // the first cannot be opened.
    for (char const* path : { "/etc/os-release", "/usr/lib/os-release" }) {
        std::ifstream file(path);
        if (file)
            return ffmpeg_install_command(std::string(std::istreambuf_iterator<char>(file), {}));
    }
    return std::string(unknown_distribution);
}

}
