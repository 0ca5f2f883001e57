/*
 * Builds GPMF records as test bytes. Each record is a 4-character key, a type letter, a struct
 * size and a big-endian 16-bit repeat count, followed by data zero-padded to a 4-byte boundary.
 * klv writes one record. nest joins finished records into a container with type byte zero. The
 * typed helpers encode their values with be and pass them to klv. Nothing is checked, so struct
 * sizes over 255 or counts over 65535 wrap when cast.
 */
#pragma once

// Builds GPMF records for tests: klv("SCAL", 's', 2, {...}) and nested
// DEVC/STRM records around them.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tl::test {

// Writes the low width bytes of v, most significant first: be(0x0102, 2) gives 01 02. A negative
// value cast to uint64_t comes out as two's complement, so -1 at width 2 is FF FF.
inline std::string be(uint64_t v, int width)
{
    std::string out;
    for (int i = width - 1; i >= 0; --i)
        out.push_back(char((v >> (i * 8)) & 0xFF));
    return out;
}

inline std::string klv(char const* key, char type, uint8_t struct_size, uint16_t repeat, std::string const& data)
{
    std::string out(key, 4);
    out.push_back(type);
    out.push_back(char(struct_size));
    out += be(repeat, 2);
    out += data;
    // (4 - size % 4) % 4 pads up to the next multiple of 4: 5 data bytes get 3 zeros, 8 get none.
    out.append((4 - data.size() % 4) % 4, '\0');
    return out;
}

inline std::string nest(char const* key, std::initializer_list<std::string> children)
{
    std::string data;
    for (auto const& child : children)
        data += child;
    // Nested records give their length as bytes × 1 or, when long, in 4-byte units.
    if (data.size() <= 0xFFFF)
        return klv(key, '\0', 1, uint16_t(data.size()), data);
    // The division is exact when every child came from klv, because each one is already padded to
    // 4 bytes.
    return klv(key, '\0', 4, uint16_t(data.size() / 4), data);
}

inline std::string devc(std::initializer_list<std::string> streams) { return nest("DEVC", streams); }
inline std::string strm(std::initializer_list<std::string> records) { return nest("STRM", records); }

inline std::string int_values(std::vector<int64_t> const& values, int width)
{
    std::string out;
    for (auto v : values)
        out += be(uint64_t(v), width);
    return out;
}

inline std::string scal16(std::vector<int64_t> const& values) { return klv("SCAL", 's', 2, uint16_t(values.size()), int_values(values, 2)); }
inline std::string scal32(std::vector<int64_t> const& values) { return klv("SCAL", 'l', 4, uint16_t(values.size()), int_values(values, 4)); }
inline std::string gpsf(uint32_t fix) { return klv("GPSF", 'L', 4, 1, be(fix, 4)); }
inline std::string gpsp(uint16_t precision) { return klv("GPSP", 'S', 2, 1, be(precision, 2)); }
// The struct size is the text length, so the whole string is one entry.
inline std::string gpsu(std::string const& text) { return klv("GPSU", 'U', uint8_t(text.size()), 1, text); }

inline std::string triplets(char const* key, std::vector<std::array<int16_t, 3>> const& entries)
{
    std::string data;
    for (auto const& e : entries)
        data += int_values({ e[0], e[1], e[2] }, 2);
    // Each entry is a 6-byte struct of three signed 16-bit values, and the repeat count is the
    // number of entries.
    return klv(key, 's', 6, uint16_t(entries.size()), data);
}

// GPS5 entries of (lat, lon, alt, speed2d, speed3d), already scaled to integers.
inline std::string gps5(std::vector<std::array<int32_t, 5>> const& entries)
{
    std::string data;
    for (auto const& e : entries)
        data += int_values({ e[0], e[1], e[2], e[3], e[4] }, 4);
    return klv("GPS5", 'l', 20, uint16_t(entries.size()), data);
}

struct Gps9Entry {
    int32_t lat, lon, alt, speed2d, speed3d, days, millis;
    uint16_t precision, fix;
};

inline std::string gps9(std::vector<Gps9Entry> const& entries)
{
    std::string data;
    for (auto const& e : entries) {
        data += int_values({ e.lat, e.lon, e.alt, e.speed2d, e.speed3d, e.days, e.millis }, 4);
        // Seven 32-bit fields plus two 16-bit ones give the 32-byte struct declared below.
        data += be(e.precision, 2) + be(e.fix, 2);
    }
    return klv("GPS9", '?', 32, uint16_t(entries.size()), data);
}

// Nine scales, one per Gps9Entry field in order; lat 488083646 over 10000000 gives 48.8083646.
inline std::string gps9_scal() { return scal32({ 10000000, 10000000, 1000, 1000, 100, 1, 1000, 100, 1 }); }

}
