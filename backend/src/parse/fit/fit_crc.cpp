/*
 * Computes the FIT CRC-16 one byte at a time from a table built at compile time. The crc argument
 * lets a caller continue the sum across several spans.
 */
#include "parse/fit/fit_crc.h"

#include <array>

namespace tl::fit {

namespace {

constexpr std::array<uint16_t, 256> CRC_TABLE = [] {
    std::array<uint16_t, 256> table {};
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint16_t crc = uint16_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        table[byte] = crc;
    }
    return table;
}();

}

uint16_t fit_crc(std::span<uint8_t const> bytes, uint16_t crc)
{
    for (uint8_t byte : bytes)
        crc = uint16_t((crc >> 8) ^ CRC_TABLE[(crc ^ byte) & 0xFF]);
    return crc;
}

}
