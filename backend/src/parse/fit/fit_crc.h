#pragma once

#include <cstdint>
#include <span>

namespace tl::fit {

// The 16-bit CRC a FIT file closes with (reflected polynomial 0xA001, start 0):
// over a file's header, data and closing CRC it comes out 0.
uint16_t fit_crc(std::span<uint8_t const> bytes, uint16_t crc = 0);

}
