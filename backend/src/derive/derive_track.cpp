/*
 * Runs the derivation steps in a fixed order: sorting first, then distance, whose unplaced flags
 * feed speed and grade, then laps. The summary runs even when there are no samples.
 */
#include "derive/derive_track.h"

#include "derive/steps.h"

namespace tl {

void derive_track(Track& track, std::optional<Gate> const& gate)
{
    auto& samples = track.samples;
    sort_samples(samples);
    if (!samples.empty()) {
        shift_negative_start(track);
        validate_positions(samples);
        bool index_times = has_index_times(track);
        auto unplaced = derive_distance(samples, index_times);
        derive_speed(samples, unplaced);
        derive_grade(samples, unplaced);
        derive_gforce(samples);
        derive_lean(samples);
        derive_laps(track, gate);
    }
    summarise(track);
}

}
