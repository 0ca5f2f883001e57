/*
 * Turns parsed text rows into a Track. set_channel_value stores one mapped cell into a Sample,
 * while gyro axes are collected on the side and written by finish_gyro once the row is read;
 * storing_order fixes the column order those stores follow. rows_to_samples then makes times
 * relative to the first row, drops 0,0 positions, fills short gaps in the listed channels and in
 * extras, optionally rescales speed to a detected unit, and wraps the rows in a Track. Gap filling
 * runs before speed detection, so filled speed values are rescaled along with recorded ones.
 */
#include "parse/csv/rows_to_samples.h"

#include "parse/csv/text_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tl {

// A NaN scale means the value is stored as read. Lap index, calories and steps reject values they
// cannot hold, leaving the field as it was.
void set_channel_value(Sample& row, GyroAxes& gyro, ColumnMapping const& mapping, double value)
{
    double v = std::isnan(mapping.scale) ? value : value * mapping.scale;
    switch (mapping.channel.kind) {
    case ChannelKind::Lat: row.lat = v; break;
    case ChannelKind::Lon: row.lon = v; break;
    case ChannelKind::Speed: row.speed = v; break;
    case ChannelKind::Ele: row.ele = v; break;
    case ChannelKind::Heading: row.heading = v; break;
    case ChannelKind::LateralG: row.lateralG = v; break;
    case ChannelKind::LongitudinalG: row.longitudinalG = v; break;
    case ChannelKind::Rpm: row.rpm = v; break;
    case ChannelKind::Throttle: row.throttle = v; break;
    case ChannelKind::Brake: row.brake = v; break;
    case ChannelKind::Gear: row.gear = v; break;
    case ChannelKind::Distance: row.distance = v; break;
    case ChannelKind::Lean: row.lean = v; break;
    case ChannelKind::Hr: row.hr = v; break;
    case ChannelKind::Cadence: row.cadence = v; break;
    case ChannelKind::Power: row.power = v; break;
    case ChannelKind::Temp: row.temp = v; break;
    case ChannelKind::LapIndex:
        // NaN fails this test and is ignored; values above 4294967295, including infinity,
        // saturate to the largest uint32_t instead of overflowing the cast.
        if (v >= 0)
            row.lapIndex = static_cast<uint32_t>(std::min(std::trunc(v), 4294967295.0));
        break;
    case ChannelKind::Calories:
        if (std::isfinite(v) && v >= 0)
            row.calories = v;
        break;
    case ChannelKind::Steps:
        if (std::isfinite(v) && v >= 0)
            row.steps = v;
        break;
    case ChannelKind::Gyro: gyro[mapping.channel.axis] = v; break;
    case ChannelKind::Extra: row.extras.set(mapping.channel.extra, v); break;
    }
}

// Unmapped columns are dropped. Among non-extra columns stable_sort keeps column order, since the
// comparator treats them as equal.
std::vector<size_t> storing_order(std::vector<std::optional<ColumnMapping>> const& mappings)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < mappings.size(); ++i) {
        if (mappings[i])
            order.push_back(i);
    }
    // Non-extras sort before extras, and extras sort by name. Example: columns [Extra "b", Speed,
    // Extra "a"] give the order [1, 2, 0].
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        bool ea = mappings[a]->channel.kind == ChannelKind::Extra;
        bool eb = mappings[b]->channel.kind == ChannelKind::Extra;
        if (ea != eb)
            return eb;
        return ea && mappings[a]->channel.extra < mappings[b]->channel.extra;
    });
    return order;
}

// Nothing is written when all three axes are missing. Example: only axis 2 read as 1.5 gives (0,
// 0, 1.5).
void finish_gyro(Sample& row, GyroAxes const& gyro)
{
    if (gyro[0] || gyro[1] || gyro[2])
        row.gyro = Vec3 { gyro[0].value_or(0), gyro[1].value_or(0), gyro[2].value_or(0) };
}

namespace {

using Field = OptionalF64 Sample::*;

// `field` is the Sample member to fill. `hold` copies the earlier value across the gap instead of
// interpolating.
struct GapFillChannel {
    Field field;
    bool hold;
};

// Only these channels get gap filling; position, heading, elevation and distance keep their gaps.
constexpr GapFillChannel GAP_FILL_TABLE[] = {
    { &Sample::speed, false },
    { &Sample::rpm, false },
    { &Sample::throttle, false },
    { &Sample::brake, false },
    { &Sample::gear, true },
    { &Sample::lateralG, false },
    { &Sample::longitudinalG, false },
    { &Sample::lean, false },
    { &Sample::hr, false },
    { &Sample::cadence, false },
    { &Sample::power, false },
    { &Sample::temp, false },
};

// Measured between the two present values that bound the gap, not from row to row.
constexpr double MAX_GAP_SECONDS = 5;

// Fills the rows strictly between consecutive present values when the gap
// spans at most five seconds forward in time.
template<typename Get, typename Set>
void fill_gaps(std::vector<Sample>& rows, bool hold, Get get, Set set)
{
    std::optional<size_t> previous;
    for (size_t j = 0; j < rows.size(); ++j) {
        auto vj = get(rows[j]);
        if (!vj)
            continue;
        // Adjacent present values leave nothing to fill.
        if (previous && j > *previous + 1) {
            size_t i = *previous;
            double vi = *get(rows[i]);
            double dt = rows[j].t - rows[i].t;
            // If time runs backwards between the two values (negative dt), or the gap is longer
            // than five seconds, the rows stay empty.
            if (dt >= 0 && dt <= MAX_GAP_SECONDS) {
                for (size_t m = i + 1; m < j; ++m) {
                    double v = vi;
                    // With hold, or with both ends at the same time, every row in the gap gets the
                    // earlier value.
                    if (!hold && dt > 0) {
                        // Example: 10 at t=1 and 20 at t=3 give 15 at t=2. The clamp stops rows
                        // whose times lie outside the two ends from extrapolating.
                        double f = std::clamp((rows[m].t - rows[i].t) / dt, 0.0, 1.0);
                        v = vi + f * (*vj - vi);
                    }
                    set(rows[m], v);
                }
            }
        }
        // Moves forward at every present value, even when the gap before it was left unfilled.
        previous = j;
    }
}

// Every extra name of the rows in key order, with the number of rows that
// carry it. Rows mostly share one set of names, so each row is merged in one
// walk along the names found so far.
std::vector<std::pair<std::string, size_t>> count_extra_names(std::vector<Sample> const& rows)
{
    std::vector<std::pair<std::string, size_t>> names;
    std::vector<std::pair<std::string, size_t>> merged;
    for (auto const& row : rows) {
        // First pass: walks the row's extras, which are in key order, alongside the sorted name
        // list and counts every name already known.
        auto at = names.begin();
        bool fresh = false;
        for (auto const& [key, value] : row.extras) {
            while (at != names.end() && at->first < key)
                ++at;
            if (at != names.end() && at->first == key)
                ++(at++)->second;
            else
                fresh = true;
        }
        // Without a new name the counts are already up to date and the list keeps its order.
        if (!fresh)
            continue;
        // Second pass: a sorted merge of the known names, whose counts were raised above, with the
        // row's new names, each starting at 1.
        merged.clear();
        auto old = names.begin();
        for (auto const& [key, value] : row.extras) {
            for (; old != names.end() && old->first < key; ++old)
                merged.push_back(std::move(*old));
            if (old != names.end() && old->first == key)
                merged.push_back(std::move(*old++));
            else
                merged.emplace_back(key, 1);
        }
        for (; old != names.end(); ++old)
            merged.push_back(std::move(*old));
        // Swapping lets both vectors keep their capacity for the next row.
        names.swap(merged);
    }
    return names;
}

// `added` holds keys the row lacks, in key order.
void merge_extras(SortedValues& extras, std::vector<SortedValues::Entry> const& added)
{
    // Rebuilt by inserting every key in ascending order, taking from whichever of the two sorted
    // lists has the smaller key next.
    SortedValues merged;
    auto next = added.begin();
    for (auto const& [key, value] : extras) {
        for (; next != added.end() && next->first < key; ++next)
            merged.set(next->first, next->second);
        merged.set(key, value);
    }
    for (; next != added.end(); ++next)
        merged.set(next->first, next->second);
    extras = std::move(merged);
}

// Twice the Earth radius, so `diameter * asin(sqrt(a))` gives the great-circle distance in metres.
constexpr double EARTH_DIAMETER_M = 12'742'000;

double haversine(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double rad = std::numbers::pi / 180;
    double dlat = (lat2 - lat1) * rad;
    double dlon = (lon2 - lon1) * rad;
    double a = std::sin(dlat / 2) * std::sin(dlat / 2)
        + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can push `a` slightly above 1; the min keeps asin within its domain.
    return EARTH_DIAMETER_M * std::asin(std::sqrt(std::min(a, 1.0)));
}

// `distance` is metres actually travelled. `raw` is the recorded speed summed over time in the
// speed column's unit, so raw / distance gives that unit per m/s.
struct Evidence {
    double distance = 0;
    double raw = 0;
};

Evidence position_evidence(std::vector<Sample> const& rows, double min_speed)
{
    Evidence e;
    Sample const* previous = nullptr;
    for (auto const& row : rows) {
        if (!row.lat || !row.lon)
            continue;
        // Repeated fixes are skipped without moving `previous`, so the next new fix is measured
        // from the first fix of the run.
        if (previous && *previous->lat == *row.lat && *previous->lon == *row.lon)
            continue;
        if (previous) {
            double dt = row.t - previous->t;
            double d = haversine(*previous->lat, *previous->lon, *row.lat, *row.lon);
            if (dt > 0 && row.speed) {
                double v = d / dt;
                // Only segments whose implied speed lies between min_speed and 150 m/s count,
                // which leaves out standing still and position jumps.
                if (v > min_speed && v < 150) {
                    e.distance += d;
                    e.raw += dt * *row.speed;
                }
            }
        }
        previous = &row;
    }
    return e;
}

Evidence distance_evidence(std::vector<Sample> const& rows)
{
    Evidence e;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        auto const& a = rows[i];
        auto const& b = rows[i + 1];
        // Pairs need rising time and non-decreasing distance; a counter reset or out-of-order row
        // is skipped.
        if (a.distance && b.distance && b.speed && a.t < b.t && *a.distance <= *b.distance) {
            e.distance += *b.distance - *a.distance;
            e.raw += (b.t - a.t) * *b.speed;
        }
    }
    return e;
}

struct SpeedUnitCandidate {
    double ratio;
    double factor;
};

// Column value per m/s and the factor to m/s for m/s, km/h, mph and knots.
constexpr SpeedUnitCandidate SPEED_UNIT_CANDIDATES[] = {
    { 1.0, 1.0 },
    { 3.6, 1 / 3.6 },
    { 2.236936, 0.44704 },
    { 1.943844, 0.514444 },
};

double detect_speed_factor(std::vector<Sample> const& rows)
{
    constexpr double MIN_EVIDENCE_M = 100;
    // Tries the strict position test first, then the looser one, then the distance column. The
    // first source with at least 100 m of evidence decides.
    for (auto const& e : { position_evidence(rows, 3), position_evidence(rows, 0.3), distance_evidence(rows) }) {
        if (e.distance < MIN_EVIDENCE_M)
            continue;
        double r = e.raw / e.distance;
        auto best = SPEED_UNIT_CANDIDATES[0];
        for (auto const& candidate : SPEED_UNIT_CANDIDATES) {
            // Picks the candidate nearest in log ratio, so being off by a factor counts the same
            // in either direction. Example: r=3.5 is closest to 3.6, giving km/h and the factor
            // 1/3.6.
            if (std::abs(std::log(r / candidate.ratio)) < std::abs(std::log(r / best.ratio)))
                best = candidate;
        }
        return best.factor;
    }
    // With too little evidence, speeds are read as km/h.
    return 1 / 3.6;
}

}

ParseResult<Track> rows_to_samples(std::filesystem::path const& path, TrackSource source, std::vector<Sample> rows,
    TimeBase times, SpeedUnit speed, std::optional<Gate> gate)
{
    if (rows.empty())
        return std::unexpected(ParseError::no_telemetry("no data rows"));

    // The first row in file order is the origin, so times are relative to it even if later rows
    // are earlier.
    double t0 = rows.front().t;
    for (auto& row : rows) {
        row.t -= t0;
        // An exact 0,0 fix counts as no fix.
        if (row.lat && row.lon && *row.lat == 0 && *row.lon == 0) {
            row.lat.reset();
            row.lon.reset();
        }
    }

    for (auto const& channel : GAP_FILL_TABLE) {
        fill_gaps(
            rows, channel.hold, [&](Sample const& s) { return s.*channel.field; },
            [&](Sample& s, double v) { s.*channel.field = v; });
    }

    auto extra_names = count_extra_names(rows);
    // Filled values are gathered per row and merged once, names in order, so
    // that a row with many gaps is not shifted once per filled value.
    std::vector<std::vector<SortedValues::Entry>> filled;
    for (auto const& [name, count] : extra_names) {
        // A name present in every row has no gaps to fill.
        if (count == rows.size())
            continue; // present in every row: nothing to fill
        fill_gaps(
            rows, false, [&](Sample const& s) { return s.extras.get(name); },
            [&](Sample& s, double v) {
                // Allocated at the first filled value, so tracks without gaps allocate nothing.
                if (filled.empty())
                    filled.resize(rows.size());
                // The row index comes from the address, which works because fill_gaps passes
                // elements of `rows` itself. Names are visited in key order, so each row's list is
                // sorted as merge_extras requires. Values are only merged after all names are
                // filled, so each name's gaps are filled from recorded values only.
                filled[size_t(&s - rows.data())].emplace_back(name, v);
            });
    }
    for (size_t i = 0; i < filled.size(); ++i) {
        if (!filled[i].empty())
            merge_extras(rows[i].extras, filled[i]);
    }

    // AsMapped keeps speeds as set_channel_value stored them.
    if (speed == SpeedUnit::Detect) {
        double factor = detect_speed_factor(rows);
        for (auto& row : rows) {
            if (row.speed)
                *row.speed *= factor;
        }
    }

    Track track;
    track.source = source;
    // Relative time bases leave startUnix unset.
    if (times == TimeBase::Absolute)
        track.startUnix = t0;
    track.name = text::name_from_path(path, "Session");
    track.samples = std::move(rows);
    track.startFinish = gate;
    return track;
}

}
