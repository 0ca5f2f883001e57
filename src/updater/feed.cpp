/*
 * Decides from an update feed's JSON whether a newer release exists for the running machine.
 * parse_version turns "X.Y.Z" text into a Version compared field by field. read_feed checks the
 * offered version against this build's, and only then looks up the package entry under the key
 * that this_platform gives.
 */
#include "updater/feed.h"

#include "net/service_hosts.h"

#include <charconv>
#include <sys/utsname.h>

#include <nlohmann/json.hpp>

namespace tl::updater {

std::optional<Version> parse_version(std::string_view text)
{
    Version version;
    unsigned long long* parts[] = { &version.major, &version.minor, &version.patch };
    for (size_t i = 0; i < 3; ++i) {
        size_t end = i < 2 ? text.find('.') : text.size();
        if (end == std::string_view::npos || end == 0 || end > 9)
            return std::nullopt;
        auto [stop, error] = std::from_chars(text.data(), text.data() + end, *parts[i]);
        if (error != std::errc() || stop != text.data() + end)
            return std::nullopt;
        text.remove_prefix(i < 2 ? end + 1 : end);
    }
    return version;
}

std::expected<std::optional<FeedRelease>, std::string> read_feed(
    std::string_view body, std::string_view current_text, std::string_view platform)
{
    using nlohmann::json;
    json feed = json::parse(body, nullptr, false);
    if (!feed.is_object() || !feed["version"].is_string())
        return std::unexpected(std::string("the update feed is not understood"));
    auto offered = parse_version(feed["version"].get<std::string>());
    if (!offered)
        return std::unexpected("the update feed's version is not understood: " + feed["version"].get<std::string>());
    auto current = parse_version(current_text);
    if (!current)
        return std::unexpected("this build's version is not understood: " + std::string(current_text));
    // An equal or older offer is no update, answered before the platform entry is read, so a feed
    // lacking this platform is not an error then.
    if (!(*offered > *current))
        return std::optional<FeedRelease> {};
    json const& platforms = feed["platforms"];
    if (!platforms.is_object() || !platforms.contains(platform))
        return std::unexpected("the update feed has no package for " + std::string(platform));
    json const& entry = platforms[std::string(platform)];
    if (!entry.is_object() || !entry["url"].is_string() || !entry["signature"].is_string())
        return std::unexpected("the update feed's package for " + std::string(platform) + " lacks its url or signature");
    // The package address must also pass checked_service_url; its refusal becomes the error.
    auto url = checked_service_url(entry["url"].get<std::string>());
    if (!url)
        return std::unexpected("the update package's address is refused: " + url.error());
    FeedRelease release;
    release.version = feed["version"].get<std::string>();
    release.notes = feed.value("notes", "");
    release.pub_date = feed.value("pub_date", "");
    release.url = *url;
    release.signature = entry["signature"].get<std::string>();
    return release;
}

std::string this_platform()
{
    struct utsname names;
    if (uname(&names) != 0)
        return "linux-unknown";
    return std::string("linux-") + names.machine;
}

}
