#pragma once

#include "parse/fit/fit_value.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace tl::fit {

// A FIT string: the bytes before the first NUL.
std::string_view first_text(std::span<uint8_t const> bytes);

// A copy in the arena that is valid UTF-8: devices write Latin-1 and cut
// multi-byte characters, so bad sequences become U+FFFD instead of failing.
std::string_view store_text(std::string_view text, FitArena&);

}
