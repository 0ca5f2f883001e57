#pragma once

#include <cstdint>
#include <string_view>

namespace tl {

// SipHash with `compression` rounds per block and `finalization` rounds at the
// end; SipHash-1-3 names the tile folder of a CARTO key.
uint64_t siphash(uint64_t k0, uint64_t k1, std::string_view bytes, int compression, int finalization);

inline uint64_t siphash13(uint64_t k0, uint64_t k1, std::string_view bytes)
{
    return siphash(k0, k1, bytes, 1, 3);
}

}
