#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tl::updater {

// One release of the update feed for this platform.
struct FeedRelease {
    std::string version;
    std::string notes;
    std::string pub_date;
    std::string url;       // the package: the application's executable
    std::string signature; // the package's minisign signature file, as text
};

// "X.Y.Z" with whole numbers only.
struct Version {
    unsigned long long major = 0, minor = 0, patch = 0;
    auto operator<=>(Version const&) const = default;
};
std::optional<Version> parse_version(std::string_view);

// The feed's release for `platform` when it is newer than `current`; nothing
// when it is not newer. A feed that is not understood is an error.
std::expected<std::optional<FeedRelease>, std::string> read_feed(
    std::string_view body, std::string_view current, std::string_view platform);

// "linux-x86_64", "linux-aarch64", … for the running machine.
std::string this_platform();

}
