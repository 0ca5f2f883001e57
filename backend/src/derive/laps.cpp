/*
 * Splits a track into laps and fills each sample's lap number, time into the lap and time against
 * a reference lap. Laps come from gate crossing times or from runs of the samples' recorded lap
 * index, and derive_laps chooses between them. Each lap is compared, at equal distance covered,
 * with the best valid lap before it. LapDistance keeps that comparison working when the recorded
 * distance resets inside a lap. The binary searches here expect samples in rising time order.
 */
#include "derive/laps.h"

#include "derive/gate.h"
#include "derive/geo.h"
#include "derive/steps.h"

#include <algorithm>
#include <cmath>

namespace tl {

std::vector<Lap> laps_from_crossings(double t0, double tN, std::vector<double> const& c)
{
    std::vector<Lap> laps;
    if (c.size() < 2)
        return laps;
    auto add = [&](uint32_t index, double start, double end, bool complete) {
        laps.push_back(Lap { index, start, end, end - start, complete });
    };
    if (c.front() > t0)
        add(0, t0, c.front(), false);
    for (size_t k = 1; k < c.size(); ++k)
        add(static_cast<uint32_t>(k), c[k - 1], c[k], true);
    if (c.back() < tN)
        add(static_cast<uint32_t>(c.size()), c.back(), tN, false);
    return laps;
}

std::optional<double> distance_at(std::vector<Sample> const& samples, double tau)
{
    int64_t key = total_order_key(tau);
    // Finds the first sample whose time is not below tau in the IEEE total order.
    auto it = std::partition_point(
        samples.begin(), samples.end(), [key](Sample const& s) { return total_order_key(s.t) < key; });
    // Past the last sample there is no distance. At the first sample or an exact time, the
    // sample's own distance is used, and it may be absent.
    if (it == samples.end())
        return std::nullopt;
    if (it == samples.begin() || it->t == tau)
        return it->distance;
    auto const& before = *(it - 1);
    if (!before.distance || !it->distance)
        return std::nullopt;
    // Interpolation is linear: 100 at t 10 and 120 at t 12 give 110 at t 11.
    double f = (tau - before.t) / (it->t - before.t);
    return *before.distance + f * (*it->distance - *before.distance);
}

// Samples with start <= t < end, by position.
static std::pair<size_t, size_t> samples_from_until(std::vector<Sample> const& samples, double start, double end)
{
    int64_t from = total_order_key(start), to = total_order_key(end);
    auto first = std::partition_point(
        samples.begin(), samples.end(), [from](Sample const& s) { return total_order_key(s.t) < from; });
    auto stop = std::partition_point(
        first, samples.end(), [to](Sample const& s) { return total_order_key(s.t) < to; });
    return { static_cast<size_t>(first - samples.begin()), static_cast<size_t>(stop - samples.begin()) };
}

// Metres covered within a lap, as the sum of the recorded distance's rises.
// For a distance that never goes down this is distance - start distance; a
// logger whose distance restarts at its own lap marks (AiM does) would
// otherwise make distances into a lap negative, and the searches on them
// unsound.
class LapDistance {
public:
    explicit LapDistance(double start_distance)
        : m_last(start_distance)
    {
    }

    // The distance into the lap at a sample with this recorded distance;
    // NaN when it is not finite.
    double advance(double recorded)
    {
        // A non-finite reading leaves the state unchanged.
        if (!std::isfinite(recorded))
            return NAN;
        // Drops are ignored and only rises add: from a start of 950, readings 990, 5 and 30 give
        // 40, 40 and 65.
        if (recorded > m_last)
            m_covered += recorded - m_last;
        m_last = recorded;
        return m_covered;
    }

private:
    double m_last;
    double m_covered = 0;
};

std::optional<double> lap_distance(std::vector<Sample> const& samples, double start, double end)
{
    auto d0 = distance_at(samples, start);
    auto d1 = distance_at(samples, end);
    if (!d0 || !d1 || !std::isfinite(*d0) || !std::isfinite(*d1))
        return std::nullopt;
    LapDistance covered(*d0);
    auto [first, stop] = samples_from_until(samples, start, end);
    for (size_t i = first; i < stop; ++i) {
        if (samples[i].distance)
            covered.advance(*samples[i].distance);
    }
    return covered.advance(*d1);
}

LapIndexLaps lap_index_laps(std::vector<Sample> const& samples, TrackSource source)
{
    struct Run {
        std::optional<uint32_t> index;
        double start;
    };
    std::vector<Run> runs;
    for (auto const& s : samples) {
        if (runs.empty() || runs.back().index != s.lapIndex)
            runs.push_back({ s.lapIndex, s.t });
    }
    LapIndexLaps result;
    if (runs.empty())
        return result;
    size_t k = runs.size();
    double t_end = samples.back().t;
    size_t used = k;
    // A last run starting at the final sample's time has no length and is left out.
    if (k >= 2 && runs.back().start >= t_end)
        --used;
    // Only these sources close their final lap record at the end of the file.
    bool last_can_complete = source == TrackSource::Fit || source == TrackSource::RaceBox;
    // A run is complete when it has a nonzero index, and the final run only when the source closes
    // its last lap.
    auto complete = [&](size_t i) { return runs[i].index && *runs[i].index != 0 && (i != k - 1 || last_can_complete); };
    bool ordered = true;
    std::optional<uint32_t> previous;
    for (size_t i = 0; i < used; ++i) {
        if (!complete(i))
            continue;
        // If the complete indices do not strictly rise, every complete run is renumbered 1, 2, 3
        // in order.
        if (previous && !(*runs[i].index > *previous))
            ordered = false;
        previous = runs[i].index;
    }
    uint32_t counter = 0;
    bool any_complete = false;
    for (size_t i = 0; i < used; ++i) {
        bool is_complete = complete(i);
        uint32_t number;
        if (is_complete) {
            number = ordered ? *runs[i].index : counter + 1;
            counter = number;
            any_complete = true;
        } else {
            // Incomplete runs get 0, except the last one after a complete lap, which takes the
            // next number. From a source other than Fit or RaceBox, runs indexed 1, 2, 3 give
            // complete laps 1 and 2 and an incomplete lap 3.
            number = (i == used - 1 && counter != 0) ? counter + 1 : 0;
        }
        double start = runs[i].start;
        double end = i + 1 < used ? runs[i + 1].start : t_end;
        result.laps.push_back(Lap { number, start, end, end - start, is_complete });
    }
    result.has_complete = used >= 2 && any_complete;
    return result;
}

namespace {

    struct ProfilePoint {
        double distance;
        double time;
    };

    double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end(), total_less);
        // Takes the upper middle value for an even count; callers pass at least one value.
        return values[values.size() / 2];
    }

    size_t count_complete(std::vector<Lap> const& laps)
    {
        return static_cast<size_t>(std::count_if(laps.begin(), laps.end(), [](Lap const& l) { return l.isComplete; }));
    }

    std::vector<ProfilePoint> reference_profile(std::vector<Sample> const& samples, Lap const& lap)
    {
        auto d0 = distance_at(samples, lap.startT);
        auto d_end = distance_at(samples, lap.endT);
        if (!d0 || !d_end || !std::isfinite(*d0) || !std::isfinite(*d_end))
            return {};
        // The profile runs from zero distance and time to the lap's end, and its distance never
        // falls, which the binary search in profile_time relies on.
        std::vector<ProfilePoint> profile { { 0, 0 } };
        LapDistance covered(*d0);
        auto [first, stop] = samples_from_until(samples, lap.startT, lap.endT);
        for (size_t i = first; i < stop; ++i) {
            auto const& s = samples[i];
            if (!s.distance)
                continue;
            double x = covered.advance(*s.distance);
            // The sample at the lap start is already covered by the initial point and is not added
            // again.
            if (s.t > lap.startT && !std::isnan(x))
                profile.push_back({ x, s.t - lap.startT });
        }
        profile.push_back({ covered.advance(*d_end), lap.duration });
        return profile;
    }

    // Time into the reference lap at which it had covered `x` metres.
    double profile_time(std::vector<ProfilePoint> const& profile, double x)
    {
        if (x <= profile.front().distance)
            return profile.front().time;
        if (x >= profile.back().distance)
            return profile.back().time;
        auto hi = std::partition_point(
            profile.begin(), profile.end(), [x](ProfilePoint const& p) { return p.distance < x; });
        auto lo = hi - 1;
        // Equal distances resolve to the later point's time instead of dividing by zero.
        if (hi->distance == lo->distance)
            return hi->time;
        double f = (x - lo->distance) / (hi->distance - lo->distance);
        return lo->time + f * (hi->time - lo->time);
    }

    enum class LapOrigin { UserGate, AutomaticGate, FileOrFoundGate, LapIndex };

}

void derive_laps(Track& track, std::optional<Gate> const& gate)
{
    auto& samples = track.samples;
    if (samples.empty())
        return;
    double t0 = samples.front().t, t_end = samples.back().t;
    bool multisport = track.sport && *track.sport == "multisport";

    auto index_laps = lap_index_laps(samples, track.source);

    // Device laps of a FIT file give way to laps at a start/finish line the
    // track itself shows, when that line yields at least two full laps.
    std::optional<std::pair<Gate, std::vector<Lap>>> automatic;
    if (track.source == TrackSource::Fit && index_laps.has_complete && !multisport) {
        if (auto found = auto_gate(samples)) {
            auto laps = laps_from_crossings(t0, t_end, gate_crossings(samples, *found, CrossingDirection::Either));
            if (count_complete(laps) >= 2)
                automatic.emplace(*found, std::move(laps));
        }
    }

    std::vector<Lap> laps;
    LapOrigin origin;
    // Precedence: the user's gate, then a found gate that beat FIT device laps, then the file's
    // gate or a found one when there are no complete index laps, and otherwise the index laps with
    // no gate.
    if (gate) {
        origin = LapOrigin::UserGate;
        track.startFinish = *gate;
        laps = laps_from_crossings(t0, t_end, gate_crossings(samples, *gate, CrossingDirection::ForwardOnly));
    } else if (automatic) {
        origin = LapOrigin::AutomaticGate;
        track.startFinish = automatic->first;
        laps = std::move(automatic->second);
    } else if (!index_laps.has_complete) {
        origin = LapOrigin::FileOrFoundGate;
        if (!track.startFinish)
            track.startFinish = auto_gate(samples);
        if (track.startFinish)
            laps = laps_from_crossings(
                t0, t_end, gate_crossings(samples, *track.startFinish, CrossingDirection::Either));
    } else {
        origin = LapOrigin::LapIndex;
        laps = std::move(index_laps.laps);
        track.startFinish.reset();
    }

    // These are cleared first, so with no laps the samples carry no lap fields.
    for (auto& s : samples) {
        s.lapIndex.reset();
        s.lapTime.reset();
        s.deltaToBest.reset();
    }

    std::vector<double> complete_durations, complete_distances;
    for (auto const& lap : laps) {
        if (!lap.isComplete)
            continue;
        complete_durations.push_back(lap.duration);
        // Lap distances are gathered only for FIT index laps. Elsewhere min_distance stays 0 and
        // any distance passes.
        if (origin == LapOrigin::LapIndex && track.source == TrackSource::Fit) {
            if (auto d = lap_distance(samples, lap.startT, lap.endT))
                complete_distances.push_back(*d);
        }
    }
    double min_time = complete_durations.empty() ? 0 : 0.5 * median(complete_durations);
    double min_distance = complete_distances.empty() ? 0 : 0.9 * median(complete_distances);
    auto valid = [&](Lap const& lap) {
        if (!lap.isComplete || !(lap.duration >= min_time))
            return false;
        auto d = lap_distance(samples, lap.startT, lap.endT);
        // A lap whose distance cannot be measured passes the distance test.
        return !d || *d >= min_distance;
    };

    std::vector<std::optional<size_t>> reference(laps.size());
    std::optional<size_t> best;
    for (size_t i = 0; i < laps.size(); ++i) {
        // The reference is taken before lap i itself is judged, so a lap is never compared with
        // itself. Multisport laps get no reference.
        if (!multisport)
            reference[i] = best;
        // The strict comparison keeps the earlier of two equally fast laps.
        if (valid(laps[i]) && (!best || total_less(laps[i].duration, laps[*best].duration)))
            best = i;
    }
    track.bestLap.reset();
    if (best && !multisport)
        track.bestLap = laps[*best].index;

    std::vector<std::optional<std::vector<ProfilePoint>>> profiles(laps.size());
    for (size_t i = 0; i < laps.size(); ++i) {
        // Each reference lap's profile is built once, however many laps use it.
        if (reference[i] && !profiles[*reference[i]])
            profiles[*reference[i]] = reference_profile(samples, laps[*reference[i]]);
    }

    size_t current = 0;
    std::optional<LapDistance> covered;
    auto enter = [&](size_t i) {
        current = i;
        auto start = distance_at(samples, laps[i].startT);
        covered.reset();
        if (start && std::isfinite(*start))
            covered.emplace(*start);
    };
    if (!laps.empty())
        enter(0);
    for (auto& s : samples) {
        if (laps.empty())
            break;
        // Laps are entered in order as sample times reach their starts. Each entry restarts the
        // lap distance from the interpolated distance at the lap start.
        while (current + 1 < laps.size() && laps[current + 1].startT <= s.t)
            enter(current + 1);
        Lap const& lap = laps[current];
        s.lapIndex = lap.index;
        s.lapTime = s.t - lap.startT;
        if (!covered || !s.distance)
            continue;
        double x = covered->advance(*s.distance);
        // Laps numbered 0 and samples whose distance cannot be placed get no delta.
        if (!reference[current] || lap.index == 0 || std::isnan(x))
            continue;
        auto const& profile = *profiles[*reference[current]];
        if (profile.empty())
            continue;
        // A positive value means slower than the reference: 42 s into the lap at 500 m, against a
        // reference that reached 500 m at 40 s, gives 2.
        s.deltaToBest = *s.lapTime - profile_time(profile, x);
    }
    track.laps = std::move(laps);
}

}
