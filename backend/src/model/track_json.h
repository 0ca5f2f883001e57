#pragma once

#include "model/track.h"

#include <string>

namespace tl {

// The Track's JSON text as the page receives it: keys in declaration order,
// absent values left out, non-finite numbers as null.
std::string track_to_json(Track const&);

// Same, appended to `out` (lets callers reuse one buffer).
void write_track_json(Track const&, std::string& out);

}
