#pragma once

// The steps of derive_track, in the order it runs them. Exposed for tests.

#include "model/track.h"

#include <optional>
#include <vector>

namespace tl {

// Per sample: no position and no usable distance of its own, or a position
// rejected as a glitch. Empty when the distance step did not run.
using UnplacedFlags = std::vector<char>;

inline bool is_unplaced(UnplacedFlags const& flags, size_t i) { return !flags.empty() && flags[i]; }

inline bool has_position(Sample const& s) { return s.lat && s.lon; }

void sort_samples(std::vector<Sample>&);
void shift_negative_start(Track&);
void validate_positions(std::vector<Sample>&);
bool has_index_times(Track const&);
UnplacedFlags derive_distance(std::vector<Sample>&, bool index_times);
void derive_speed(std::vector<Sample>&, UnplacedFlags const&);
void derive_grade(std::vector<Sample>&, UnplacedFlags const&);
void derive_gforce(std::vector<Sample>&);
void derive_lean(std::vector<Sample>&);
void derive_laps(Track&, std::optional<Gate> const& gate);
void summarise(Track&);

}
