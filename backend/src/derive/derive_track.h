#pragma once

#include "model/track.h"

#include <optional>

namespace tl {

// Completes a reader's Track in place: samples sorted and cleaned, derived
// channels, laps and the start/finish gate, and the summary fields. The gate
// is the user's start/finish line, when given. Never fails.
void derive_track(Track&, std::optional<Gate> const& gate);

}
