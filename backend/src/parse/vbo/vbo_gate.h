#pragma once

#include "model/track.h"

#include <optional>
#include <vector>

namespace tl {

// The four numbers of a lap-timing "Start" line, in minutes of arc with
// longitude positive to the west, in the order the file wrote them.
struct StartLine {
    double n1, n2, n3, n4;
};

// Read latitude first; files that write longitude first (as the VBOX
// format's own examples do) are recognised because latitude-first gives
// no place on Earth, or one far from every recorded position while the
// other order lies on the track.
// None when neither order gives a place on Earth.
std::optional<Gate> start_line_gate(StartLine const& line, std::vector<Sample> const& rows);

}
