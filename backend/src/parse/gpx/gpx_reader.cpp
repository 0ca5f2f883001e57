/*
 * Turns a GPX file into a Track. The text is stripped of comments and checked for nesting depth,
 * then read strictly. If that fails, a repaired copy is read with out-of-range points dropped; the
 * first error is reported when the retry also fails or drops every point. Extension values from a
 * text scan are matched to points by position, and times become seconds from the first usable
 * timestamp. The first track supplies the name and, through its type, whether cadence is doubled.
 */
#include "parse/csv/text_scan.h"
#include "parse/gpx/gpx_document.h"
#include "parse/gpx/gpx_extensions.h"
#include "parse/gpx/gpx_text.h"
#include "parse/readers.h"

namespace tl {

using namespace gpx;

namespace {

// 2000-01-01T00:00:00Z: receivers without a fix often stamp points with
// their epoch (1980) instead.
constexpr int64_t YEAR_2000 = 946'684'800;

// Case-insensitive substring match, so "Trail Running" and "hiking" count, as does any type
// containing these letters.
bool is_foot_sport(std::optional<std::string> const& type)
{
    if (!type)
        return false;
    auto lower = text::ascii_lower(*type);
    return lower.find("run") != std::string::npos || lower.find("walk") != std::string::npos
        || lower.find("hik") != std::string::npos;
}

bool has_points(Document const& document)
{
    for (auto const& track : document.tracks)
        for (auto const& segment : track.segments)
            if (!segment.empty())
                return true;
    return false;
}

}

ParseResult<Track> parse_gpx(std::filesystem::path const& path, std::string_view bytes)
{
    std::string storage;
    auto stripped = strip_xml_comments(bytes, storage);
    // Deep nesting is refused before either XML parse runs.
    if (xml_nesting_depth(stripped) > MAX_GPX_DEPTH)
        return std::unexpected(ParseError::parse("gpx", "GPX nested too deeply"));

    // The parser gets the original bytes; the comment-stripped text serves only the depth check
    // and the extension scan.
    auto document = read_gpx_document(bytes);
    if (!document) {
        auto retry = read_gpx_document(repair_gpx_text(bytes), OutOfRange::Drop);
        // A retry that had to drop points and kept none counts as a failure. The message is the
        // one from the strict parse, not from the repaired text.
        if (!retry || (!retry->dropped.empty() && !has_points(*retry)))
            return std::unexpected(ParseError::parse("gpx", document.error()));
        document = std::move(retry);
    }

    // The scan reads the unrepaired text, so a plain speed child that the repair cuts out can
    // still come back as an extension speed.
    auto extras = scan_trkpt_extensions(stripped);
    if (!document->dropped.empty()) {
        // The scan saw every point of the text, dropped ones included.
        std::vector<TrkptExtras> kept;
        kept.reserve(extras.size());
        auto dropped = document->dropped.begin();
        // Walks the ascending dropped list once beside the scan; with dropped {1} and five
        // entries, entries 0, 2, 3 and 4 remain.
        for (size_t j = 0; j < extras.size(); ++j) {
            if (dropped != document->dropped.end() && *dropped == j)
                ++dropped;
            else
                kept.push_back(extras[j]);
        }
        extras = std::move(kept);
    }

    // Points are flattened over every track and segment in document order, the same order in which
    // the scan met them.
    std::vector<Point const*> points;
    for (auto const& track : document->tracks) {
        for (auto const& segment : track.segments) {
            for (auto const& point : segment)
                points.push_back(&point);
        }
    }
    if (points.empty())
        return std::unexpected(ParseError::no_telemetry("GPX has no track points (routes/waypoints only)"));

    std::vector<std::optional<Instant>> times;
    times.reserve(points.size());
    bool modern = false;
    for (auto const* point : points) {
        times.push_back(point->time);
        // One timestamp from 2000 or later marks the file as having real times; in that case
        // earlier stamps are discarded as unset.
        modern |= point->time && point->time->seconds >= YEAR_2000;
    }
    if (modern) {
        for (auto& time : times) {
            if (time && time->seconds < YEAR_2000)
                time.reset();
        }
    }
    std::optional<Instant> first;
    bool distinct = false;
    // first is the first present time in order, not the smallest; distinct needs at least two
    // different values.
    for (auto const& time : times) {
        if (!time)
            continue;
        if (!first)
            first = time;
        else if (*time != *first)
            distinct = true;
    }

    Track track;
    track.source = TrackSource::Gpx;
    // A file whose times are all equal or absent gets no start time.
    if (first && distinct)
        track.startUnix = static_cast<double>(first->seconds) + first->nanos / 1e9;

    bool double_cadence = !document->tracks.empty() && is_foot_sport(document->tracks.front().type);
    track.samples.resize(points.size());
    double previous_t = 0;
    for (size_t j = 0; j < points.size(); ++j) {
        auto const& point = *points[j];
        auto& sample = track.samples[j];
        // Without distinct times, t is the point's index.
        if (!first || !distinct) {
            sample.t = static_cast<double>(j);
        } else if (times[j]) {
            // Wide enough for dates thousands of years apart.
            __int128 ns = __int128(times[j]->seconds - first->seconds) * 1'000'000'000 + (times[j]->nanos - first->nanos);
            sample.t = static_cast<double>(ns) / 1e9;
            previous_t = sample.t;
        } else {
            // A point without a time repeats the previous timed point's t, or 0 before any: times
            // none, 10:00:00, none, 10:00:02 give t 0, 0, 0, 2.
            sample.t = previous_t;
        }
        // A point at exactly 0,0 is treated as having no position.
        if (!(point.lat == 0 && point.lon == 0)) {
            sample.lat = point.lat;
            sample.lon = point.lon;
        }
        sample.ele = point.ele;
        TrkptExtras const* entry = j < extras.size() ? &extras[j] : nullptr;
        // The point's own speed element wins over an extension speed.
        sample.speed = point.speed ? point.speed : entry ? entry->speed : std::nullopt;
        if (entry) {
            sample.hr = entry->hr;
            sample.cadence = entry->cadence;
            // Doubled for foot sports, so 85 becomes 170.
            if (sample.cadence && double_cadence)
                *sample.cadence *= 2;
            sample.power = entry->power;
            sample.temp = entry->temperature;
        }
    }

    auto const* name = document->tracks.empty() ? nullptr : &document->tracks.front().name;
    // Falls back to a name from the path when there are no tracks or the first track has no name.
    track.name = name && *name ? **name : text::name_from_path(path, "GPX track");
    return track;
}

}
