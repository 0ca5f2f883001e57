#pragma once

// The column vocabulary shared by the CSV and VBOX readers: which sample
// channel a column name stands for and how its unit scales to the channel's
// base unit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tl {

enum class ChannelKind : uint8_t {
    Lat,
    Lon,
    Speed,
    Ele,
    Heading,
    LateralG,
    LongitudinalG,
    Rpm,
    Throttle,
    Brake,
    Gear,
    LapIndex,
    Distance,
    Lean,
    Gyro,
    Hr,
    Cadence,
    Calories,
    Steps,
    Power,
    Temp,
    Extra,
};

struct Channel {
    ChannelKind kind = ChannelKind::Extra;
    uint8_t axis = 0; // gyro only: 0 x, 1 y, 2 z
    std::string extra; // extra only: the key with its leading "_"
};

// The slots earlier columns of a table already took, so that a later column
// of the same kind (same gyro axis, same extra name) is found in constant
// time however wide the table is.
class TakenSlots {
public:
    // False when the slot was taken before; otherwise takes it.
    bool take(Channel const&);

private:
    uint32_t m_kinds = 0;
    uint8_t m_axes = 0;
    std::unordered_set<std::string> m_extras;
};

// `scale` is NaN for a speed whose unit is still to be found.
struct ColumnMapping {
    Channel channel;
    double scale = 1;
};

struct TableColumn {
    std::string name;
    std::string unit;
};

// The kind of a name from the alias table alone (no extra channels): what
// counts as a known channel column when looking for a header row.
std::optional<ChannelKind> known_channel_alias(std::string_view name);

// nullopt means the column is ignored.
std::optional<Channel> channel_alias(std::string_view name);

std::vector<std::optional<ColumnMapping>> map_columns(std::span<TableColumn const> columns);

double unit_scale(ChannelKind kind, std::string_view unit);

}
