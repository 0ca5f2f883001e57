/*
 * Computes SipHash with caller-chosen round counts. State holds the four lanes, and absorb mixes
 * one 64-bit word through the rounds. siphash feeds whole 8-byte little-endian blocks, then a last
 * word, then the finalization rounds.
 */
#include "maps/siphash.h"

#include <bit>
#include <cstring>

namespace tl {

namespace {

struct State {
    uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void absorb(uint64_t m, int rounds)
    {
        v3 ^= m;
        for (int i = 0; i < rounds; ++i)
            round();
        v0 ^= m;
    }
};

uint64_t load_le(char const* p, size_t n)
{
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i)
        value |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return value;
}

}

uint64_t siphash(uint64_t k0, uint64_t k1, std::string_view bytes, int compression, int finalization)
{
    State s { k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
        k1 ^ 0x7465646279746573ull };
    size_t whole = bytes.size() / 8 * 8;
    for (size_t i = 0; i < whole; i += 8)
        s.absorb(load_le(bytes.data() + i, 8), compression);
    // The last word carries the low byte of the length in its top byte and the 0 to 7 leftover
    // bytes below it. For example, 11 bytes give one full block and a last word of 11 << 56 joined
    // with bytes 8 to 10; empty input absorbs only the length word.
    uint64_t last = (uint64_t(bytes.size()) & 0xff) << 56;
    last |= load_le(bytes.data() + whole, bytes.size() - whole);
    s.absorb(last, compression);
    s.v2 ^= 0xff;
    for (int i = 0; i < finalization; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}
