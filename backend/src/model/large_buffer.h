#pragma once

#include <cstddef>
#include <string>

namespace tl {

// Reserves room for a text of many megabytes and asks the system to back it
// with huge pages: touching it then costs a few hundred page faults rather
// than tens of thousands.
void reserve_large(std::string& text, size_t bytes);

}
