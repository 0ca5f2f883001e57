#pragma once

#include "export/frame_buffer.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// Buffers for encoding, kept by one thread for the frames of one batch. The
// encoded file is `pieces`: the small framing bytes (signature, IHDR, chunk
// headers, CRCs, IEND) around the compressed data.
struct PngScratch {
    FrameBuffer pixels;
    FrameBuffer filtered;
    FrameBuffer compressed;
    std::vector<unsigned char> framing;
    std::vector<std::string_view> pieces;
};

// Grows `buffer` to hold at least `size` bytes; its contents are not kept.
void reserve_frame(FrameBuffer& buffer, size_t size);

// An 8-bit RGBA PNG (signature, IHDR, IDAT, IEND only) of straight-alpha rows
// from the top; every row filtered with Sub, compressed at the fastest level.
// On success the file is `scratch.pieces`.
std::expected<void, std::string> encode_png_rgba(unsigned char const* rgba, uint32_t width, uint32_t height, PngScratch& scratch);

}
