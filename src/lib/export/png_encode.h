#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tl {

// An 8-bit RGBA PNG (signature, IHDR, IDAT, IEND only) of straight-alpha rows
// from the top; every row filtered with Sub, compressed at the fastest level.
// `out` is reused between calls to spare the allocations.
std::expected<void, std::string> encode_png_rgba(unsigned char const* rgba, uint32_t width, uint32_t height, std::vector<unsigned char>& out);

}
