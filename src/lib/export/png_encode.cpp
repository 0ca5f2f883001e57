/*
 * Encodes one RGBA frame as a PNG without copying the compressed data into the output. Rows are
 * Sub-filtered into one scratch buffer and zlib-compressed by libdeflate into another. The file is
 * then described as string views over a small framing buffer and the compressed bytes. Each thread
 * has its own compressor. A PngScratch's buffers are reused across calls, so its pieces stay valid
 * only until the next encode with the same scratch.
 */
#include "export/png_encode.h"

#include <cstring>
#include <libdeflate.h>
#include <memory>

namespace tl {

namespace {

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

libdeflate_compressor* thread_compressor()
{
    // Level 1 is the fastest. Each thread gets one compressor, freed when the thread ends, because
    // a libdeflate compressor must not be used by concurrent calls.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(1));
    return compressor.get();
}

// PNG lengths, dimensions and CRCs are stored big-endian.
void put_u32(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

void sub_filter_rows(unsigned char const* __restrict rgba, uint32_t width, uint32_t height, unsigned char* __restrict filtered)
{
    size_t const stride = size_t(width) * 4;
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char const* in = rgba + y * stride;
        // Each output row is one filter-type byte (1 = Sub) followed by stride bytes, hence stride
        // + 1 per row.
        unsigned char* row = filtered + y * (stride + 1);
        row[0] = 1;
        unsigned char* out = row + 1;
        // The first pixel has no left neighbour, so its bytes pass through unchanged. Each later
        // byte is its difference from the same channel one pixel left, mod 256: red 200 followed
        // by red 50 stores 200, then 106.
        size_t const head = stride < 4 ? stride : 4;
        for (size_t i = 0; i < head; ++i)
            out[i] = in[i];
        for (size_t i = 4; i < stride; ++i)
            out[i] = static_cast<unsigned char>(in[i] - in[i - 4]);
    }
}

// PNG chunks hold at most 2^31 - 1 bytes.
constexpr size_t max_chunk = 0x7FFFFFFF;

}

void reserve_frame(FrameBuffer& buffer, size_t size)
{
    // Replaces rather than grows, so old contents are lost; a buffer that is already big enough is
    // kept whatever its size.
    if (buffer.capacity() < size)
        buffer = FrameBuffer(size);
}

std::expected<void, std::string> encode_png_rgba(unsigned char const* rgba, uint32_t width, uint32_t height, PngScratch& png)
{
    uint64_t const stride = uint64_t(width) * 4 + 1;
    uint64_t const filtered_size = stride * height;
    // Detects wrap in stride * height. For example, width 1000 gives a stride of 4001, and 1000
    // rows give 4,001,000 bytes.
    if (filtered_size / stride != height || filtered_size > SIZE_MAX / 2)
        return std::unexpected("frame size too large");

    reserve_frame(png.filtered, filtered_size);
    sub_filter_rows(rgba, width, height, png.filtered.data());

    auto* compressor = thread_compressor();
    reserve_frame(png.compressed, libdeflate_zlib_compress_bound(compressor, filtered_size));
    // The output is limited to the buffer's capacity, which is at least the compress bound;
    // libdeflate returns 0 when the output does not fit.
    size_t const packed = libdeflate_zlib_compress(compressor, png.filtered.data(), filtered_size, png.compressed.data(), png.compressed.capacity());
    if (packed == 0)
        return std::unexpected("png compression failed");

    // Rounds up, so compressed data longer than max_chunk bytes is split over several IDAT chunks.
    size_t const chunks = (packed + max_chunk - 1) / max_chunk;
    auto& framing = png.framing;
    png.pieces.clear();
    // 8 signature bytes, plus 25 for IHDR (length, type, 13 data bytes, CRC), plus 12 per IDAT for
    // its length, type and CRC, plus 12 for IEND. framing is sized once here because the views
    // taken below point into it.
    framing.resize(8 + 25 + 12 * chunks + 12);
    unsigned char* p = framing.data();
    static constexpr unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::memcpy(p, signature, 8);
    put_u32(p + 8, 13);
    std::memcpy(p + 12, "IHDR", 4);
    put_u32(p + 16, width);
    put_u32(p + 20, height);
    p[24] = 8; // bit depth
    p[25] = 6; // RGBA
    p[26] = p[27] = p[28] = 0; // deflate, adaptive filtering, no interlace
    // The CRC covers the type and data (4 + 13 = 17 bytes), not the length.
    put_u32(p + 29, libdeflate_crc32(0, p + 12, 17));

    auto view = [](unsigned char const* at, size_t length) { return std::string_view(reinterpret_cast<char const*>(at), length); };
    // 33 bytes: the signature and the whole IHDR chunk.
    png.pieces.push_back(view(p, 33));
    unsigned char* next = p + 33;
    for (size_t at = 0; at < packed; at += max_chunk) {
        size_t const length = std::min(packed - at, max_chunk);
        unsigned char const* data = png.compressed.data() + at;
        put_u32(next, static_cast<uint32_t>(length));
        std::memcpy(next + 4, "IDAT", 4);
        // Each IDAT adds three pieces: its length and type, a view of the compressed data in
        // place, and its CRC.
        png.pieces.push_back(view(next, 8));
        png.pieces.push_back(view(data, length));
        // The CRC runs over the type bytes and then continues over the compressed data.
        put_u32(next + 8, libdeflate_crc32(libdeflate_crc32(0, next + 4, 4), data, length));
        png.pieces.push_back(view(next + 8, 4));
        next += 12;
    }
    put_u32(next, 0);
    std::memcpy(next + 4, "IEND", 4);
    put_u32(next + 8, libdeflate_crc32(0, next + 4, 4));
    png.pieces.push_back(view(next, 12));
    return {};
}

}
