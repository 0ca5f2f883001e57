/*
 * Maps CSV column headers to sample channels. A header is matched exactly against a fixed alias
 * table, which gives a channel kind (with an axis for gyro) or no channel for the names listed
 * without a kind. Any other header becomes an extra channel named from a cleaned form of it.
 * map_columns walks the columns in order, keeps the first column that claims each slot, and pairs
 * it with a scale taken from the column's unit.
 */
#include "parse/csv/columns.h"

#include "parse/csv/text_scan.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace tl {

namespace {

struct Alias {
    std::string_view name;
    std::optional<ChannelKind> kind; // nullopt: a column known to carry no channel
    // Gyro axis, 0 to 2; TakenSlots ignores it for other kinds.
    uint8_t axis = 0;
};

using K = ChannelKind;

// Matched byte for byte, so only these exact spellings hit; many names may share one kind.
constexpr auto CHANNEL_ALIASES = std::to_array<Alias>({
    { "lat", K::Lat }, { "latitude", K::Lat }, { "gps latitude", K::Lat },
    { "lon", K::Lon }, { "lng", K::Lon }, { "long", K::Lon }, { "longitude", K::Lon }, { "gps longitude", K::Lon },
    { "speed", K::Speed }, { "velocity", K::Speed }, { "gps speed", K::Speed }, { "speed gps", K::Speed },
    { "ele", K::Ele }, { "height", K::Ele }, { "altitude", K::Ele }, { "elevation", K::Ele }, { "gps altitude", K::Ele },
    { "course", K::Heading }, { "heading", K::Heading }, { "bearing", K::Heading }, { "gps heading", K::Heading },
    { "latacc", K::LateralG }, { "gforcey", K::LateralG }, { "gps latacc", K::LateralG },
    { "lateral_acc", K::LateralG }, { "accel lateral", K::LateralG }, { "lateral acceleration", K::LateralG },
    { "lonacc", K::LongitudinalG }, { "longacc", K::LongitudinalG }, { "gforcex", K::LongitudinalG },
    { "gps lonacc", K::LongitudinalG }, { "accel inline", K::LongitudinalG },
    { "longitudinal_acc", K::LongitudinalG }, { "longitudinal acceleration", K::LongitudinalG },
    { "rpm", K::Rpm }, { "engine rpm", K::Rpm }, { "engine speed", K::Rpm },
    { "tps", K::Throttle }, { "thrpos", K::Throttle }, { "throttle", K::Throttle },
    { "throttle_pos", K::Throttle }, { "throttle pos", K::Throttle },
    { "brake", K::Brake }, { "brakepos", K::Brake }, { "brake_pos", K::Brake },
    { "brake pressure", K::Brake }, { "brake_pressure", K::Brake },
    { "gear", K::Gear },
    { "lap", K::LapIndex }, { "lap #", K::LapIndex }, { "lap_number", K::LapIndex }, { "lap number", K::LapIndex },
    { "dist", K::Distance }, { "distance", K::Distance }, { "total distance", K::Distance },
    { "distance_traveled", K::Distance }, { "distance traveled", K::Distance },
    { "leanangle", K::Lean }, { "lean_angle", K::Lean }, { "lean angle", K::Lean },
    { "gyrox", K::Gyro, 0 }, { "x-rotation-gyroscope", K::Gyro, 0 },
    { "gyroy", K::Gyro, 1 }, { "y-rotation-gyroscope", K::Gyro, 1 },
    { "gyroz", K::Gyro, 2 }, { "gps gyro", K::Gyro, 2 }, { "yaw rate", K::Gyro, 2 }, { "yaw_rate", K::Gyro, 2 },
    { "z-rotation-gyroscope", K::Gyro, 2 },
    { "hr", K::Hr }, { "bpm", K::Hr }, { "heartrate", K::Hr }, { "heart rate", K::Hr }, { "heart_rate", K::Hr },
    { "cad", K::Cadence }, { "cadence", K::Cadence },
    { "kcal", K::Calories }, { "calories", K::Calories }, { "calories burnt", K::Calories },
    { "calories burned", K::Calories },
    { "steps", K::Steps }, { "step count", K::Steps }, { "step_count", K::Steps }, { "total_steps", K::Steps },
    { "power", K::Power }, { "watts", K::Power },
    { "temp", K::Temp }, { "atemp", K::Temp }, { "temperature", K::Temp },
    { "record", std::nullopt }, { "fragment_id", std::nullopt }, { "elapsed_time", std::nullopt },
});

Alias const* find_alias(std::string_view name)
{
    for (auto const& alias : CHANNEL_ALIASES) {
        if (alias.name == name)
            return &alias;
    }
    return nullptr;
}

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One '_' per character of anything but an ASCII letter or digit; an
// ill-formed byte run counts as the one character it decodes to.
std::string clean_extra_name(std::string_view name)
{
    std::string cleaned;
    cleaned.reserve(name.size() + 1);
    size_t i = 0;
    while (i < name.size()) {
        char c = name[i];
        if (is_ascii_alnum(c)) {
            cleaned.push_back(c);
            ++i;
            continue;
        }
        size_t n = text::utf8_sequence_at(name, i);
        if (!n)
            n = text::invalid_run_at(name, i);
        cleaned.push_back('_');
        i += n;
    }
    // Underscores at both ends are trimmed but inner runs are kept. "Oil Temp (°C)" cleans to
    // "Oil_Temp___C_" and returns "_Oil_Temp___C", while a header made only of symbols returns
    // empty.
    size_t begin = cleaned.find_first_not_of('_');
    if (begin == std::string::npos)
        return {};
    size_t end = cleaned.find_last_not_of('_');
    return "_" + cleaned.substr(begin, end - begin + 1);
}

}

// Returns true only the first time a slot is claimed: extras by cleaned name, gyro by axis bit,
// and every other kind by a bit at its enumerator value. A repeat returns false and changes
// nothing.
bool TakenSlots::take(Channel const& channel)
{
    if (channel.kind == ChannelKind::Extra)
        return m_extras.insert(channel.extra).second;
    if (channel.kind == ChannelKind::Gyro) {
        uint8_t bit = uint8_t(1u << channel.axis);
        bool fresh = !(m_axes & bit);
        m_axes |= bit;
        return fresh;
    }
    uint32_t bit = 1u << static_cast<unsigned>(channel.kind);
    bool fresh = !(m_kinds & bit);
    m_kinds |= bit;
    return fresh;
}

// Unknown names and names listed without a kind both give nullopt, so callers cannot tell them
// apart here.
std::optional<ChannelKind> known_channel_alias(std::string_view name)
{
    if (auto const* alias = find_alias(name))
        return alias->kind;
    return std::nullopt;
}

// Empty headers and listed names without a kind give no channel. Any other unlisted name becomes
// an Extra, unless cleaning leaves nothing, as with "(%)".
std::optional<Channel> channel_alias(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    if (auto const* alias = find_alias(name)) {
        if (!alias->kind)
            return std::nullopt;
        return Channel { *alias->kind, alias->axis, {} };
    }
    auto extra = clean_extra_name(name);
    if (extra.empty())
        return std::nullopt;
    return Channel { ChannelKind::Extra, 0, std::move(extra) };
}

// Returns the factor that converts a reading in the given unit to the channel's stored unit by
// multiplication, e.g. 36 km/h × (1 / 3.6) = 10 m/s. Units are compared exactly, so only the
// spellings listed here match.
double unit_scale(ChannelKind kind, std::string_view unit)
{
    switch (kind) {
    case K::Speed:
        if (unit == "m/s")
            return 1;
        if (unit == "kmh" || unit == "kph" || unit == "km/h")
            return 1 / 3.6;
        if (unit == "mph")
            return 0.44704;
        if (unit == "kn" || unit == "kt" || unit == "knots")
            return 0.514444;
        // Any other speed unit, the empty string included, gives NaN, so every value scaled by it
        // is NaN.
        return std::numeric_limits<double>::quiet_NaN();
    case K::Ele:
        return unit == "ft" ? 0.3048 : 1;
    case K::LateralG:
    case K::LongitudinalG:
        // Any unit starting with "m/s", such as "m/s2", is divided by standard gravity to give g;
        // anything else is taken as already in g.
        return unit.starts_with("m/s") ? 1 / 9.80665 : 1;
    case K::Distance:
        if (unit == "km")
            return 1000;
        if (unit == "mi")
            return 1609.344;
        if (unit == "yd")
            return 0.9144;
        if (unit == "ft")
            return 0.3048;
        return 1;
    case K::Gyro:
        // Anything but "rad/s", empty included, is taken as degrees per second: 180 × π/180 = π
        // rad/s.
        return unit == "rad/s" ? 1 : std::numbers::pi / 180;
    case K::Calories:
        return unit == "kj" ? 0.2390057361376673 : 1;
    default:
        return 1;
    }
}

// Returns one entry per column, in column order, left empty where the header names no channel or
// its slot is already taken. With headers "speed" and "velocity" only the first maps, while
// "gyrox" and "gyroz" both map because their axes differ.
std::vector<std::optional<ColumnMapping>> map_columns(std::span<TableColumn const> columns)
{
    std::vector<std::optional<ColumnMapping>> mappings;
    mappings.reserve(columns.size());
    TakenSlots taken;
    for (auto const& column : columns) {
        auto channel = channel_alias(column.name);
        if (!channel || !taken.take(*channel)) {
            mappings.emplace_back();
            continue;
        }
        double scale = unit_scale(channel->kind, column.unit);
        mappings.push_back(ColumnMapping { std::move(*channel), scale });
    }
    return mappings;
}

}
