#pragma once

#include "parse/fit/fit_value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tl::fit {

constexpr uint16_t MESG_SPORT = 12;
constexpr uint16_t MESG_SESSION = 18;
constexpr uint16_t MESG_LAP = 19;
constexpr uint16_t MESG_RECORD = 20;
constexpr uint16_t MESG_LENGTH = 101;
constexpr uint16_t MESG_HR = 132;

// Unix second of FIT time 0x10000000: below it a FIT time counts from the
// device's power-on, not from the FIT epoch.
constexpr int64_t FIRST_ABSOLUTE_UNIX = FIT_EPOCH_UNIX + 0x10000000;

// One `record` message in the reader's terms.
struct FitRow {
    std::optional<int64_t> timestamp;
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<double> altitude;
    std::optional<double> speed;
    std::optional<double> calories;
    std::optional<double> steps;
    std::optional<double> total_cycles;
    std::optional<double> heart_rate;
    std::optional<double> cadence;
    std::optional<double> power;
    std::optional<double> temperature;
    std::optional<double> distance;
    bool foot_sport = false;
    std::optional<uint32_t> lap_index;
};

bool is_foot_sport(FitValue const&);

// Builds one row per `record` message, in file order, each with the
// foot-sport flag of the `sport` message current at that point (records
// before the first `sport` message take its flag).
class RowBuilder {
public:
    RowBuilder() = default;
    // Room for the rows of a typical file of that size (a record takes 16
    // bytes or more), so that the rows are not moved while they grow.
    explicit RowBuilder(size_t file_size) { m_rows.reserve(file_size / 32); }
    void add(FitMessage const&);
    std::vector<FitRow> finish();

private:
    std::vector<FitRow> m_rows;
    bool m_foot_sport = false;
    bool m_seen_sport = false;
};

std::vector<FitRow> build_rows(std::span<FitMessage const>);

// Drops device-relative rows when the file also has absolute times; true
// when it has absolute times.
bool drop_relative_rows(std::vector<FitRow>&);

}
