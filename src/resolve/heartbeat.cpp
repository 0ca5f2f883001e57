/*
 * Parses the bridge's heartbeat file of key-value lines into a ResolveStatus and renders it as
 * JSON for the page. Numbers are read with the text scanners, and a text field keeps a value only
 * when it is non-empty. The ts line decides freshness against the caller's clock, and the time
 * helpers supply that clock in whole Unix units.
 */
#include "resolve/heartbeat.h"

#include "resolve/comms_file.h"
#include "parse/csv/text_scan.h"
#include "resolve/text_fields.h"
#include "resolve/user_folders.h"

#include <chrono>
#include <cmath>

namespace tl {

namespace {

template<typename T>
nlohmann::ordered_json or_null(std::optional<T> const& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// A later line wins, also when its number does not parse.
template<typename T>
void set_number(std::optional<T>& field, std::optional<T> parsed)
{
    field = parsed;
}

// Unlike numbers, an empty value leaves an earlier one in place.
void set_text(std::optional<std::string>& field, std::string_view value)
{
    if (!value.empty())
        field = std::string(value);
}

}

ResolveStatus parse_heartbeat(std::string_view text, int64_t now)
{
    ResolveStatus status;
    std::optional<int64_t> ts;
    // project and timeline take the raw untrimmed value, so spaces around names survive; the other
    // keys use the trimmed value.
    for (auto [key, raw] : key_value_lines(text)) {
        std::string_view value = text::trim(raw);
        if (key == "ts")
            set_number(ts, read_i64(value));
        else if (key == "version")
            set_text(status.version, value);
        else if (key == "project")
            set_text(status.project, raw);
        else if (key == "timeline")
            set_text(status.timeline, raw);
        else if (key == "fps") {
            // A NaN or infinite fps counts as not parsed.
            auto fps = read_f64(value);
            set_number(status.fps, fps && std::isfinite(*fps) ? fps : std::nullopt);
        } else if (key == "width")
            set_number(status.width, read_u32(value));
        else if (key == "height")
            set_number(status.height, read_u32(value));
        else if (key == "videoTracks")
            set_number(status.videoTracks, read_u32(value));
        else if (key == "startFrame")
            set_number(status.startFrame, read_i64(value));
    }
    int64_t age;
    // Example: with now at 1000, ts 995 gives age 5 and running. ts 1007 gives age -7, not
    // running, yet ageSecs is still -7. On overflow, or with no ts, both stay unset.
    if (ts && !__builtin_sub_overflow(now, *ts, &age)) {
        status.ageSecs = age;
        status.running = age >= -3 && age <= 6;
    }
    return status;
}

// A missing comms folder or an unreadable file yields the default status: not running, every field
// empty.
ResolveStatus read_heartbeat()
{
    auto dir = bridge_comms_dir();
    if (!dir)
        return {};
    auto text = read_comms_file(*dir + "/heartbeat.txt");
    if (!text)
        return {};
    return parse_heartbeat(*text, unix_seconds());
}

nlohmann::ordered_json status_json(ResolveStatus const& status)
{
    nlohmann::ordered_json json;
    json["running"] = status.running;
    json["project"] = or_null(status.project);
    json["timeline"] = or_null(status.timeline);
    json["fps"] = or_null(status.fps);
    json["width"] = or_null(status.width);
    json["height"] = or_null(status.height);
    json["videoTracks"] = or_null(status.videoTracks);
    json["startFrame"] = or_null(status.startFrame);
    json["ageSecs"] = or_null(status.ageSecs);
    json["version"] = or_null(status.version);
    return json;
}

int64_t unix_seconds()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock before the epoch is clamped to 0.
    return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

int64_t unix_milliseconds()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}
