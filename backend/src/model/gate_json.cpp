/*
 * Reads a timing gate from JSON as two points a and b. The gate and each point may be an object or
 * a two-element array, and coordinates must be numbers. Failures return a message instead of
 * throwing. read_gate_text parses the text first, refusing repeated keys, and then hands the value
 * to read_gate.
 */
#include "model/gate_json.h"

#include "model/strict_json.h"

namespace tl {

namespace {

    using json = nlohmann::json;
    using Detail = std::unexpected<std::string>;

    // Names a JSON value's type for error text, including scalars: integer `5`, floating point
    // `1.5`, or a quoted string. Containers are named map and sequence without their content.
    std::string describe(json const& value)
    {
        switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::string:
            return "string " + value.dump();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case json::value_t::object:
            return "map";
        case json::value_t::array:
            return "sequence";
        default:
            return "value";
        }
    }

    // The returned pointer points into object and is valid only while object lives.
    std::expected<json const*, std::string> field(json const& object, char const* name)
    {
        auto it = object.find(name);
        if (it == object.end())
            return Detail(std::string("missing field `") + name + "`");
        return &*it;
    }

    std::expected<double, std::string> coordinate(json const& value)
    {
        // is_number accepts integer, unsigned and float values, so an integer coordinate is read
        // as a double.
        if (!value.is_number())
            return Detail("invalid type: " + describe(value) + ", expected f64");
        return value.get<double>();
    }

    // Object form needs both lat and lon, and this code does not check other keys. Array form
    // needs exactly two elements, so [1, 2] and {"lat":1,"lon":2} read the same.
    std::expected<GeoPoint, std::string> read_point(json const& value)
    {
        json const* lat;
        json const* lon;
        if (value.is_object()) {
            auto found_lat = field(value, "lat");
            // lat is checked before lon, so an object missing both reports lat.
            if (!found_lat)
                return Detail(found_lat.error());
            auto found_lon = field(value, "lon");
            if (!found_lon)
                return Detail(found_lon.error());
            lat = *found_lat;
            lon = *found_lon;
        } else if (value.is_array()) {
            if (value.size() != 2)
                return Detail("invalid length " + std::to_string(value.size()) + ", expected an array of two numbers");
            lat = &value[0];
            lon = &value[1];
        } else {
            return Detail("invalid type: " + describe(value)
                + ", expected a point: an object with `lat` and `lon`, or an array of two numbers");
        }
        // Type errors are reported for lat before lon, without saying which coordinate or point
        // failed.
        auto lat_value = coordinate(*lat);
        if (!lat_value)
            return Detail(lat_value.error());
        auto lon_value = coordinate(*lon);
        if (!lon_value)
            return Detail(lon_value.error());
        return GeoPoint { *lat_value, *lon_value };
    }

}

std::expected<std::optional<Gate>, std::string> read_gate(json const* value)
{
    // Absent and JSON null both mean no gate, which counts as success, not an error.
    if (!value || value->is_null())
        return std::optional<Gate> {};
    json const* a;
    json const* b;
    if (value->is_object()) {
        auto found_a = field(*value, "a");
        if (!found_a)
            return Detail(found_a.error());
        auto found_b = field(*value, "b");
        if (!found_b)
            return Detail(found_b.error());
        a = *found_a;
        b = *found_b;
    } else if (value->is_array()) {
        if (value->size() != 2)
            return Detail("invalid length " + std::to_string(value->size()) + ", expected an array of two points");
        a = &(*value)[0];
        b = &(*value)[1];
    } else {
        return Detail("invalid type: " + describe(*value)
            + ", expected a gate: an object with `a` and `b`, or an array of two points");
    }
    // Point a is read before b, so only the first failure is reported.
    auto point_a = read_point(*a);
    if (!point_a)
        return Detail(point_a.error());
    auto point_b = read_point(*b);
    if (!point_b)
        return Detail(point_b.error());
    return std::optional<Gate> { Gate { *point_a, *point_b } };
}

std::expected<std::optional<Gate>, std::string> read_gate_text(std::string_view text)
{
    // Repeated keys can only be caught in the text, so parsing happens here before the value is
    // read like any gate argument.
    auto parsed = parse_json_refusing_repeats(text);
    if (!parsed)
        return Detail(parsed.error());
    return read_gate(&*parsed);
}

}
