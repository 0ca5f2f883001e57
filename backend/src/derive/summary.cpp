/*
 * Computes a track's summary: sample count, duration, geographic bounds, and for each channel
 * whether it appears and its finite min, max and mean. summarise sets count and duration first,
 * then bounds, then fields and stats. The fixed channels are reported in CHANNEL_TABLE order,
 * followed by the extra channels from each sample's extras.
 */
#include "derive/steps.h"
#include "model/channel_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tl {

static void set_bounds(Track& track)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double min_lat = inf, max_lat = -inf, min_lon = inf, max_lon = -inf, min_360 = inf, max_360 = -inf;
    bool any = false;
    for (auto const& s : track.samples) {
        if (!has_position(s))
            continue;
        any = true;
        double lat = *s.lat, lon = *s.lon;
        // Longitude on a second 0 to 360 scale, where -170 becomes 190: a track from 170 to -170
        // then spans 20 instead of 340.
        double lon_360 = lon < 0 ? lon + 360 : lon;
        min_lat = std::min(min_lat, lat);
        max_lat = std::max(max_lat, lat);
        min_lon = std::min(min_lon, lon);
        max_lon = std::max(max_lon, lon);
        min_360 = std::min(min_360, lon_360);
        max_360 = std::max(max_360, lon_360);
    }
    // With no positioned sample, bounds are cleared rather than left over from earlier.
    if (!any) {
        track.bounds.reset();
        return;
    }
    // A track across the 180° meridian is narrower on the 0 to 360 scale. A
    // track wholly west or wholly east of Greenwich spans the same on both
    // scales, and adding 360 only adds rounding, which must not move its
    // bounds to 358°.
    bool both_sides = min_lon < 0 && max_lon >= 0;
    // On the 0 to 360 scale, bounds may hold longitudes above 180, for example 170 to 190.
    if (both_sides && max_360 - min_360 < max_lon - min_lon)
        track.bounds = Bounds { min_lat, max_lat, min_360, max_360 };
    else
        track.bounds = Bounds { min_lat, max_lat, min_lon, max_lon };
}

namespace {

    // present records that any sample had a value, even a non-finite one; count, min, max and mean
    // cover finite values only.
    struct Accumulator {
        bool present = false;
        uint64_t count = 0;
        double min = 0, max = 0, mean = 0;

        void add(std::optional<double> value)
        {
            if (!value)
                return;
            present = true;
            double v = *value;
            if (!std::isfinite(v))
                return;
            if (count == 0) {
                min = max = v;
            } else {
                min = std::min(min, v);
                max = std::max(max, v);
            }
            ++count;
            // Incremental mean with no running sum: after values 2 and 4 it goes 2, then 2 + (4 -
            // 2) / 2 = 3.
            mean += (v - mean) / static_cast<double>(count);
        }
    };

}

static void set_fields_and_stats(Track& track)
{
    std::array<Accumulator, CHANNEL_COUNT> table {};
    std::vector<std::pair<std::string, Accumulator>> extras;
    for (auto const& s : track.samples) {
        // Expands to one add per table row, with each row index a compile-time constant.
        [&]<size_t... Row>(std::index_sequence<Row...>) { (table[Row].add(table_channel_value(s, Row)), ...); }
        (std::make_index_sequence<CHANNEL_COUNT> {});
        // Both lists are in key order and samples mostly share their keys:
        // one walk along the accumulators per sample.
        auto it = extras.begin();
        for (auto const& [key, value] : s.extras) {
            while (it != extras.end() && it->first < key)
                ++it;
            if (it == extras.end() || it->first != key)
                it = extras.insert(it, { key, Accumulator {} });
            (it++)->second.add(value);
        }
    }
    track.availableFields.clear();
    track.stats.clear();
    auto take = [&](std::string_view name, Accumulator const& acc) {
        // A channel seen only as NaN or infinity is listed as available but gets no stats entry.
        if (acc.present)
            track.availableFields.emplace_back(name);
        if (acc.count)
            track.stats.push_back(FieldStats { std::string(name), acc.min, acc.max, acc.mean });
    };
    for (size_t row = 0; row < CHANNEL_COUNT; ++row)
        take(CHANNEL_TABLE[row], table[row]);
    for (auto const& [key, acc] : extras)
        take(key, acc);
}

void summarise(Track& track)
{
    size_t n = track.samples.size();
    track.sampleCount = n;
    // Duration is the last time minus the first; a negative or NaN result becomes 0.
    double duration = n ? track.samples.back().t - track.samples.front().t : 0;
    track.duration = duration > 0 ? duration : 0;
    set_bounds(track);
    set_fields_and_stats(track);
}

}
