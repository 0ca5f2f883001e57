#pragma once

#include "parse/fit/fit_rows.h"

#include <span>
#include <vector>

namespace tl::fit {

// Drops rows whose time lies more than a day outside the activity: in a
// file with a damaged tail, bytes read as records can carry a time decades
// away from the rest. The activity is the span of the sessions that hold
// any row, or else the largest run of row times without a day's gap.
void drop_stray_rows(std::vector<FitRow>&, std::span<FitMessage const>);

}
