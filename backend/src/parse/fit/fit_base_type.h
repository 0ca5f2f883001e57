/*
 * Describes the FIT base types and turns a value's bytes into numbers. base_type_info maps a base
 * type byte to its width, sign, kind and invalid marker. read_unsigned gathers the bytes in either
 * byte order into the low bits of a uint64_t. raw_to_double and raw_to_signed then reinterpret
 * those bits by the type's kind. Callers read the raw bits first and compare them with the invalid
 * marker before converting.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace tl::fit {

struct BaseTypeInfo {
    uint8_t size;
    bool is_signed;
    bool is_float;
    bool is_string;
    uint64_t invalid; // as the raw bits of one value
};

// Indexed by the base type number (the low five bits); unknown numbers read as bytes.
constexpr BaseTypeInfo BASE_TYPES[] = {
    { 1, false, false, false, 0xFF },               // enum
    { 1, true, false, false, 0x7F },                // sint8
    { 1, false, false, false, 0xFF },               // uint8
    { 2, true, false, false, 0x7FFF },              // sint16
    { 2, false, false, false, 0xFFFF },             // uint16
    { 4, true, false, false, 0x7FFFFFFF },          // sint32
    { 4, false, false, false, 0xFFFFFFFF },         // uint32
    { 1, false, false, true, 0x00 },                // string
    { 4, false, true, false, 0xFFFFFFFF },          // float32
    { 8, false, true, false, ~uint64_t(0) },        // float64
    { 1, false, false, false, 0x00 },               // uint8z
    { 2, false, false, false, 0x0000 },             // uint16z
    { 4, false, false, false, 0x00000000 },         // uint32z
    { 1, false, false, false, 0xFF },               // byte
    { 8, true, false, false, 0x7FFFFFFFFFFFFFFF },  // sint64
    { 8, false, false, false, ~uint64_t(0) },       // uint64
    { 8, false, false, false, 0 },                  // uint64z
};
// This is the fallback entry for unknown numbers: the byte type, one byte wide with invalid value
// 0xFF.
constexpr uint8_t BASE_TYPE_BYTE = 0x0D;

inline uint8_t base_type_number(uint8_t base_type)
{
    // Only the low five bits pick the entry. For example, 0x84 gives 4, which is uint16. 0x1F
    // gives 31, which lies past the 17 entries and so falls back to the byte type.
    uint8_t n = base_type & 0x1F;
    return n < std::size(BASE_TYPES) ? n : BASE_TYPE_BYTE;
}

inline BaseTypeInfo const& base_type_info(uint8_t base_type) { return BASE_TYPES[base_type_number(base_type)]; }

inline uint64_t read_unsigned(uint8_t const* p, unsigned size, bool big_endian)
{
    if (!big_endian) {
        switch (size) {
        case 1:
            return p[0];
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case 8: {
            uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
        }
    }
    // Any other size, and every big-endian value, is built byte by byte. Big-endian starts from
    // the first byte and little-endian from the last, so the bytes 01 02 read as 0x0102 big-endian
    // and as 0x0201 little-endian.
    uint64_t v = 0;
    if (big_endian) {
        for (unsigned i = 0; i < size; ++i)
            v = (v << 8) | p[i];
    } else {
        for (unsigned i = size; i-- > 0;)
            v = (v << 8) | p[i];
    }
    return v;
}

// The raw bits of one value as a number of its type.
inline double raw_to_double(uint64_t raw, BaseTypeInfo const& info)
{
    if (info.is_float) {
        if (info.size == 4) {
            uint32_t bits = uint32_t(raw);
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        double d;
        std::memcpy(&d, &raw, 8);
        return d;
    }
    if (info.is_signed) {
        // The left shift brings the value's top bit to bit 63, and the arithmetic right shift
        // copies it back down. For a sint16 raw value of 0xFFFE the shift is 48, and the result is
        // -2.
        unsigned shift = 64 - 8 * info.size;
        return double(int64_t(raw << shift) >> shift);
    }
    return double(raw);
}

inline int64_t raw_to_signed(uint64_t raw, BaseTypeInfo const& info)
{
    unsigned shift = 64 - 8 * info.size;
    return int64_t(raw << shift) >> shift;
}

}
