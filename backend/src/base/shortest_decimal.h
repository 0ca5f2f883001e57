#pragma once

#include <string>

namespace tl {

// The shortest decimal that reads back as the same double, never with an
// exponent: 0.5, 1, 1920.
std::string shortest_decimal(double value);

}
