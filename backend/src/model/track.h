/*
 * Holds the in-memory model that the readers fill and the JSON writer emits. A Track has summary
 * fields, its samples, laps and a start/finish gate. SortedValues is a flat sorted map used for
 * per-sample extras and for track totals.
 */
#pragma once

#include "model/optional_f64.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tl {

// Text → float map kept sorted by key bytes; small and flat because every
// sample of a logger file may carry one.
class SortedValues {
public:
    using Entry = std::pair<std::string, double>;

    // set adds a key or replaces its value. get and erase find the key by binary search, and erase
    // keeps the rest in order.
    void set(std::string_view key, double value);
    std::optional<double> get(std::string_view key) const;
    bool erase(std::string_view key);
    void reserve(size_t n) { m_entries.reserve(n); }
    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    // Equal when both hold the same keys with the same values; a NaN value makes two maps unequal,
    // since NaN != NaN.
    bool operator==(SortedValues const&) const = default;

private:
    std::vector<Entry> m_entries;
};

// Explicit values fix each source's number; track_source_json gives each one its JSON name.
enum class TrackSource : uint8_t {
    Gpx = 0,
    Fit = 1,
    Gpmf = 2,
    Vbo = 3,
    RaceBox = 4,
    RaceChrono = 5,
    Aim = 6,
    Csv = 7,
};

std::string_view track_source_json(TrackSource);

using Vec3 = std::array<double, 3>;

// Field order is the JSON key order of a sample.
struct Sample {
    // Always written, unlike the optional channels that follow.
    double t = 0;
    OptionalF64 lat;
    OptionalF64 lon;
    OptionalF64 ele;
    OptionalF64 speed;
    OptionalF64 distance;
    OptionalF64 calories;
    OptionalF64 steps;
    OptionalF64 hr;
    OptionalF64 cadence;
    OptionalF64 power;
    OptionalF64 temp;
    OptionalF64 grade;
    // Three components, written as a JSON array in index order.
    std::optional<Vec3> accel;
    std::optional<Vec3> gyro;
    OptionalF64 gforce;
    OptionalF64 lean;
    OptionalF64 heading;
    OptionalF64 lateralG;
    OptionalF64 longitudinalG;
    OptionalF64 rpm;
    OptionalF64 throttle;
    OptionalF64 brake;
    OptionalF64 gear;
    std::optional<uint32_t> lapIndex;
    OptionalF64 lapTime;
    OptionalF64 deltaToBest;
    // Keys carry their leading "_" exactly as they appear in the JSON.
    SortedValues extras;
};

struct GeoPoint {
    double lat = 0;
    double lon = 0;
    bool operator==(GeoPoint const&) const = default;
};

struct Gate {
    GeoPoint a;
    GeoPoint b;
    bool operator==(Gate const&) const = default;
};

struct Bounds {
    double minLat = 0;
    double maxLat = 0;
    double minLon = 0;
    double maxLon = 0;
};

struct FieldStats {
    std::string field;
    double min = 0;
    double max = 0;
    double avg = 0;
};

struct Lap {
    uint32_t index = 0;
    double startT = 0;
    double endT = 0;
    double duration = 0;
    bool isComplete = false;
};

// Field order is the JSON key order of a track.
struct Track {
    SortedValues totals;
    std::string name;
    // Defaults to Csv, which is also the name written for a value outside the enum.
    TrackSource source = TrackSource::Csv;
    std::optional<double> startUnix;
    double duration = 0;
    // Stored apart from samples: the JSON sampleCount comes from this field, not from
    // samples.size().
    uint64_t sampleCount = 0;
    std::optional<Bounds> bounds;
    std::vector<std::string> availableFields;
    std::vector<FieldStats> stats;
    std::vector<Sample> samples;
    std::vector<Lap> laps;
    std::optional<uint32_t> bestLap;
    std::optional<Gate> startFinish;
    std::optional<std::string> sport;
};

}
