#pragma once

// The GPX document model the reader needs, built on pugixml: tracks with
// their segments of points.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tl::gpx {

struct Instant {
    int64_t seconds = 0; // Unix seconds
    int32_t nanos = 0;
    auto operator<=>(Instant const&) const = default;
};

struct Point {
    double lat = 0;
    double lon = 0;
    std::optional<double> ele;
    std::optional<double> speed;
    std::optional<Instant> time;
};

struct TrackData {
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::vector<std::vector<Point>> segments;
};

struct Document {
    std::vector<TrackData> tracks;
    // Track points left out for a coordinate out of range, counted over all
    // track points of the document in order, ascending.
    std::vector<size_t> dropped;
};

// Some recording apps mark pauses with points at latitude 100 or 200 inside
// an otherwise valid track: `Drop` leaves such points out, each ending its
// segment, instead of failing the document.
enum class OutOfRange { Refuse, Drop };

// GPX 1.0 and 1.1; the error is the message of the failure.
std::expected<Document, std::string> read_gpx_document(std::string_view bytes, OutOfRange = OutOfRange::Refuse);

// ISO 8601 date and time with an optional UTC offset (none means UTC).
std::optional<Instant> parse_gpx_time(std::string_view text);

}
