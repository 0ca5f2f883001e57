#pragma once

// Big-endian reads from a byte buffer. Callers check the bounds first; these
// never look past the bytes they are handed.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace tl {

using Bytes = std::span<uint8_t const>;

inline uint16_t be_u16(uint8_t const* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint32_t be_u32(uint8_t const* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint64_t be_u64(uint8_t const* p) { return (uint64_t(be_u32(p)) << 32) | be_u32(p + 4); }

inline int16_t be_i16(uint8_t const* p) { return static_cast<int16_t>(be_u16(p)); }
inline int32_t be_i32(uint8_t const* p) { return static_cast<int32_t>(be_u32(p)); }
inline float be_f32(uint8_t const* p) { return std::bit_cast<float>(be_u32(p)); }

// A four-character code as the 32-bit value its bytes spell big-endian.
constexpr uint32_t fourcc(char const (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

}
