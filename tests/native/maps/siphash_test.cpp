/*
 * Checks siphash with 2 and 4 rounds, and siphash13, against a table of known outputs for the
 * reference key and counting messages. The lengths 7, 8, 15 and 16 fall on either side of 8-byte
 * block boundaries.
 */
#include "maps/siphash.h"

#include <gtest/gtest.h>

#include <string>

using namespace tl;

namespace {

// The reference key 00 01 .. 0f and messages 00 01 .. (length - 1).
uint64_t const k0 = 0x0706050403020100ull;
uint64_t const k1 = 0x0f0e0d0c0b0a0908ull;

// A message of length n holds the bytes 0 through n-1.
std::string message(size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes += char(i);
    return bytes;
}

}

TEST(SipHash, matches_the_published_vectors)
{
    struct Vector {
        size_t length;
        uint64_t sip24;
        uint64_t sip13;
    };
    Vector const vectors[] = {
        { 0, 0x726fdb47dd0e0e31ull, 0xabac0158050fc4dcull },
        { 1, 0x74f839c593dc67fdull, 0xc9f49bf37d57ca93ull },
        { 7, 0xab0200f58b01d137ull, 0xd3927d989bb11140ull },
        { 8, 0x93f5f5799a932462ull, 0x369095118d299a8eull },
        { 15, 0xa129ca6149be45e5ull, 0xd320d86d2a519956ull },
        { 16, 0x3f2acc7f57c29bdbull, 0xcc4fdd1a7d908b66ull },
        { 63, 0x958a324ceb064572ull, 0 },
    };
    for (auto const& v : vectors) {
        EXPECT_EQ(siphash(k0, k1, message(v.length), 2, 4), v.sip24) << v.length;
        // A zero in the sip13 column, as for length 63, means there is no value to check.
        if (v.sip13)
            EXPECT_EQ(siphash13(k0, k1, message(v.length)), v.sip13) << v.length;
    }
}
