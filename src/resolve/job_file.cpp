/*
 * Converts between the desktop's JSON and the plain key=value text files shared with the editor
 * bridge. A layer arrives from JSON as a six-element array or an object, and every field goes
 * through one setter indexed by the fields table. job_text writes a request as one "key=value"
 * line per field plus one tab-separated "layer" line per layer. parse_result reads the answer
 * lines back through key_value_lines and turns the frame into a saturated 64-bit integer, and
 * result_json gives that answer its JSON form.
 */
#include "resolve/job_file.h"

#include "dispatch/arguments.h"
#include "parse/csv/text_scan.h"
#include "resolve/text_fields.h"

#include <array>
#include <cmath>
#include <limits>

namespace tl {

namespace {

// The order matters: set_field treats indices 0 and 1 as strings and 2 to 5 as x, y, w, h, and the
// array form of a layer is read in this order.
constexpr std::array<std::string_view, 6> fields { "path", "name", "x", "y", "w", "h" };

std::expected<void, std::string> set_field(Layer& layer, size_t index, nlohmann::json const& value)
{
    // Indices 0 and 1 are path and name; any other index maps into the numbers array at index - 2,
    // so callers keep it below 6.
    if (index < 2) {
        if (!value.is_string())
            return std::unexpected(invalid_type(value, "a string"));
        (index == 0 ? layer.path : layer.name) = value.get<std::string>();
        return {};
    }
    // Any JSON number, integer or float, is accepted and stored as double; 3 becomes 3.0.
    if (!value.is_number())
        return std::unexpected(invalid_type(value, "f64"));
    double* numbers[] = { &layer.x, &layer.y, &layer.w, &layer.h };
    *numbers[index - 2] = value.get<double>();
    return {};
}

std::expected<Layer, std::string> read_layer(nlohmann::json const& value)
{
    Layer layer;
    if (value.is_array()) {
        // Elements are checked before the length, so a bad element is reported even when the size
        // is also wrong: [ "a", 1 ] reports the type of 1, not the length.
        for (size_t i = 0; i < value.size() && i < fields.size(); ++i) {
            if (auto set = set_field(layer, i, value[i]); !set)
                return std::unexpected(set.error());
        }
        if (value.size() < fields.size())
            return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected struct Layer with 6 elements");
        if (value.size() > fields.size())
            return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
        return layer;
    }
    if (!value.is_object())
        return std::unexpected(invalid_type(value, "struct Layer"));
    // Keys are visited in the object's order; missing ones are named after.
    std::array<bool, 6> seen {};
    // Unknown keys are ignored, and a key that appears twice is set each time, so the last
    // occurrence wins.
    for (auto const& [key, field] : value.items()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (key != fields[i])
                continue;
            if (auto set = set_field(layer, i, field); !set)
                return std::unexpected(set.error());
            seen[i] = true;
        }
    }
    // Only the first absent field is named, in table order.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!seen[i])
            return std::unexpected("missing field `" + std::string(fields[i]) + "`");
    }
    return layer;
}

}

std::expected<std::vector<Layer>, std::string> read_layers(nlohmann::json const& list)
{
    std::vector<Layer> layers;
    // The first bad element ends the read with its error, and no partial list is returned.
    for (auto const& element : list) {
        auto layer = read_layer(element);
        if (!layer)
            return std::unexpected(layer.error());
        layers.push_back(std::move(*layer));
    }
    return layers;
}

std::string job_text(std::string_view id, JobRequest const& job)
{
    std::string text;
    // Free text reaches here through one_line or number formatting, so it cannot break the line
    // structure; the id is written as given.
    auto line = [&](std::string_view key, std::string_view value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("id", id);
    line("mode", one_line(job.mode));
    line("position", one_line(job.position));
    line("send", one_line(job.sendId));
    // recordFrame gets a line only when present, so an absent value leaves no line at all.
    if (job.recordFrame)
        line("recordFrame", std::to_string(*job.recordFrame));
    line("exportWidth", std::to_string(job.exportWidth));
    line("exportHeight", std::to_string(job.exportHeight));
    for (auto const& layer : job.layers) {
        // A layer line is path TAB name TAB x TAB y TAB w TAB h. one_line turns any tab inside the
        // strings into a space so the six columns stay separable; for example x = 0.25 is written
        // as "0.25".
        std::string value = one_line(layer.path) + '\t' + one_line(layer.name);
        for (double number : { layer.x, layer.y, layer.w, layer.h })
            value += '\t' + shortest_decimal(number);
        line("layer", value);
    }
    return text;
}

std::string text_id(std::string_view text)
{
    std::string id;
    // A later id line replaces an earlier one, so the last one wins.
    for (auto [key, value] : key_value_lines(text)) {
        if (key == "id")
            id = std::string(text::trim(value));
    }
    return id;
}

std::optional<int64_t> frame_from_text(std::string_view value)
{
    auto number = read_f64(text::trim(value));
    if (!number)
        return std::nullopt;
    // NaN becomes 0 instead of failing; infinities fall through to the saturation checks below.
    if (std::isnan(*number))
        return 0;
    // std::round rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    double rounded = std::round(*number);
    // 2^63 is the first double past the range; -2^63 is in it.
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    // Here rounded lies strictly between -2^63 and 2^63, so the conversion is defined.
    return int64_t(rounded);
}

BridgeJobResult parse_result(std::string_view text)
{
    BridgeJobResult result;
    // Unknown keys are ignored and a repeated key overwrites the earlier one. ok is true only for
    // exactly "1" after trimming, and message is kept untrimmed.
    for (auto [key, value] : key_value_lines(text)) {
        if (key == "ok")
            result.ok = text::trim(value) == "1";
        else if (key == "message")
            result.message = std::string(value);
        else if (key == "frame")
            result.frame = frame_from_text(value);
    }
    return result;
}

nlohmann::ordered_json result_json(BridgeJobResult const& result)
{
    nlohmann::ordered_json json;
    json["ok"] = result.ok;
    json["message"] = result.message;
    // An absent or unreadable frame becomes JSON null.
    json["frame"] = result.frame ? nlohmann::ordered_json(*result.frame) : nlohmann::ordered_json();
    return json;
}

}
