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
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(1));
    return compressor.get();
}

void put_u32(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

void append_chunk(std::vector<unsigned char>& out, char const type[4], unsigned char const* data, size_t length)
{
    size_t at = out.size();
    out.resize(at + 12 + length);
    unsigned char* p = out.data() + at;
    put_u32(p, static_cast<uint32_t>(length));
    std::memcpy(p + 4, type, 4);
    if (length)
        std::memcpy(p + 8, data, length);
    put_u32(p + 8 + length, libdeflate_crc32(0, p + 4, 4 + length));
}

void sub_filter_rows(unsigned char const* __restrict rgba, uint32_t width, uint32_t height, unsigned char* __restrict filtered)
{
    size_t const stride = size_t(width) * 4;
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char const* in = rgba + y * stride;
        unsigned char* row = filtered + y * (stride + 1);
        row[0] = 1;
        unsigned char* out = row + 1;
        size_t const head = stride < 4 ? stride : 4;
        for (size_t i = 0; i < head; ++i)
            out[i] = in[i];
        for (size_t i = 4; i < stride; ++i)
            out[i] = static_cast<unsigned char>(in[i] - in[i - 4]);
    }
}

}

std::expected<void, std::string> encode_png_rgba(unsigned char const* rgba, uint32_t width, uint32_t height, std::vector<unsigned char>& out)
{
    uint64_t const stride = uint64_t(width) * 4 + 1;
    uint64_t const filtered_size = stride * height;
    if (filtered_size / stride != height || filtered_size > SIZE_MAX / 2)
        return std::unexpected("frame size too large");

    thread_local std::vector<unsigned char> filtered;
    thread_local std::vector<unsigned char> compressed;
    filtered.resize(filtered_size);
    sub_filter_rows(rgba, width, height, filtered.data());

    auto* compressor = thread_compressor();
    compressed.resize(libdeflate_zlib_compress_bound(compressor, filtered_size));
    size_t const packed = libdeflate_zlib_compress(compressor, filtered.data(), filtered_size, compressed.data(), compressed.size());
    if (packed == 0)
        return std::unexpected("png compression failed");

    static constexpr unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    out.clear();
    out.reserve(8 + 25 + packed + 12 * (packed / 0x7FFFFFFF + 2));
    out.insert(out.end(), signature, signature + 8);
    unsigned char header[13];
    put_u32(header, width);
    put_u32(header + 4, height);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    header[10] = 0;
    header[11] = 0;
    header[12] = 0;
    append_chunk(out, "IHDR", header, sizeof header);
    // A chunk holds at most 2^31 - 1 bytes.
    for (size_t at = 0; at < packed; at += 0x7FFFFFFF)
        append_chunk(out, "IDAT", compressed.data() + at, std::min<size_t>(packed - at, 0x7FFFFFFF));
    append_chunk(out, "IEND", nullptr, 0);
    return {};
}

}
