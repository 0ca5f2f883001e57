/*
 * Builds the GPX document model from XML text with pugixml. The buffer is parsed and checked for
 * UTF-8 and for a gpx root of version 1.0 or 1.1. Each trk element then becomes a track, and its
 * trkseg children become segments of points. Element names are compared without any namespace
 * prefix. read_point turns each trkpt into a Point and fails on a missing or unparsable coordinate
 * or a bad time. Under OutOfRange::Drop only a coordinate outside its range is forgiven: the point
 * is recorded in dropped by its position among all track points, and its segment is split there.
 */
#include "parse/gpx/gpx_document.h"

#include "parse/csv/text_scan.h"

#include <cstring>
#include <pugixml.hpp>

namespace tl::gpx {

namespace {

// Strips everything up to the last colon, so "gpxtpx:hr" and "hr" compare alike; a name with no
// colon is returned whole.
std::string_view local_name(pugi::xml_node node)
{
    std::string_view name = node.name();
    if (size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    return name;
}

std::string quoted(std::string_view s) { return "`" + std::string(s) + "`"; }

// Returns nothing for empty text, so a blank name or type counts as absent and a later element of
// that name can still fill it.
std::optional<std::string> text_child(pugi::xml_node node)
{
    std::string_view value = node.text().get();
    if (value.empty())
        return std::nullopt;
    return std::string(value);
}

// Reads one coordinate attribute and checks it against [min, max] or [min, max) as max_included
// says. out_of_range is written only once a number was read, so a missing or unparsable attribute
// leaves it as the caller set it and is never forgiven by Drop.
std::expected<double, std::string> coordinate(pugi::xml_node point, char const* attribute, double min, double max,
    bool max_included, char const* what, bool& out_of_range)
{
    auto attr = point.attribute(attribute);
    if (!attr)
        return std::unexpected("invalid element, " + quoted(local_name(point)) + " lacks required attribute "
            + quoted(attribute));
    auto value = text::read_decimal(text::trim(attr.value()));
    if (!value)
        return std::unexpected(std::string("error while casting to f64"));
    // Latitude includes both poles while longitude excludes 180: lat 90 passes, lon 180 fails.
    bool inside = *value >= min && (max_included ? *value <= max : *value < max);
    out_of_range = !inside;
    if (!inside)
        return std::unexpected("invalid " + quoted(what) + ": must be between " + quoted(max_included ? "-90 and 90" : "-180 and 180")
            + ". Actual value: " + quoted(text::trim(attr.value())));
    return *value;
}

// Latitude is read before longitude and the first failure returns, so out_of_range describes
// whichever coordinate stopped the point.
std::expected<Point, std::string> read_point(pugi::xml_node node, bool& out_of_range)
{
    Point point;
    auto lat = coordinate(node, "lat", -90, 90, true, "latitude", out_of_range);
    if (!lat)
        return std::unexpected(lat.error());
    auto lon = coordinate(node, "lon", -180, 180, false, "longitude", out_of_range);
    if (!lon)
        return std::unexpected(lon.error());
    point.lat = *lat;
    point.lon = *lon;
    // A repeated ele or speed child overwrites an earlier one only when it holds a finite number;
    // unreadable values are ignored rather than failing the point.
    for (auto child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        auto name = local_name(child);
        if (name == "ele") {
            if (auto v = text::read_finite(text::trim(child.text().get())))
                point.ele = v;
        } else if (name == "speed") {
            if (auto v = text::read_finite(text::trim(child.text().get())))
                point.speed = v;
        } else if (name == "time") {
            // Unlike ele and speed, an unreadable time fails the whole point, and since
            // out_of_range stays false it fails the document even under Drop.
            auto time = parse_gpx_time(child.text().get());
            if (!time)
                return std::unexpected(std::string("error trying to parse ISO8601 formatted date"));
            point.time = time;
        }
    }
    return point;
}

}

std::expected<Document, std::string> read_gpx_document(std::string_view bytes, OutOfRange out_of_range)
{
    pugi::xml_document xml;
    auto parsed = xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    // Text that claims UTF-8 (or claims nothing) must be UTF-8.
    if (!parsed || (parsed.encoding == pugi::encoding_utf8 && !text::is_valid_utf8(bytes)))
        return std::unexpected(std::string("error while parsing XML"));
    auto root = xml.document_element();
    if (!root || local_name(root) != "gpx")
        return std::unexpected(std::string("missing opening tag in `gpx`"));
    // The version attribute is optional; only a present value other than 1.0 or 1.1 is refused.
    if (auto version = root.attribute("version")) {
        std::string_view v = version.value();
        if (v != "1.0" && v != "1.1")
            return std::unexpected("unknown GPX version: " + quoted(v));
    }

    Document document;
    // Counts track points across all tracks and segments, dropped ones included, so dropped holds
    // 0-based positions, such as 0 and 4 for the first and fifth trkpt of the file.
    size_t ordinal = 0;
    for (auto trk : root.children()) {
        if (trk.type() != pugi::node_element || local_name(trk) != "trk")
            continue;
        auto& track = document.tracks.emplace_back();
        for (auto child : trk.children()) {
            if (child.type() != pugi::node_element)
                continue;
            auto name = local_name(child);
            // Only the first non-empty name and type are kept.
            if (name == "name") {
                if (!track.name)
                    track.name = text_child(child);
            } else if (name == "type") {
                if (!track.type)
                    track.type = text_child(child);
            } else if (name == "trkseg") {
                // Every trkseg opens a segment, even one with no points.
                track.segments.emplace_back();
                for (auto pt : child.children()) {
                    if (pt.type() != pugi::node_element || local_name(pt) != "trkpt")
                        continue;
                    bool outside = false;
                    auto point = read_point(pt, outside);
                    ++ordinal;
                    // Example: points A, B at lat 100 and C in one trkseg give segments [A] and
                    // [C]. A drop on an already empty segment opens none, so consecutive drops
                    // leave no empty segment between them, though a drop at the very end leaves
                    // one trailing.
                    if (!point && outside && out_of_range == OutOfRange::Drop) {
                        document.dropped.push_back(ordinal - 1);
                        if (!track.segments.back().empty())
                            track.segments.emplace_back();
                        continue;
                    }
                    if (!point)
                        return std::unexpected(point.error());
                    track.segments.back().push_back(*point);
                }
            }
        }
    }
    return document;
}

}
