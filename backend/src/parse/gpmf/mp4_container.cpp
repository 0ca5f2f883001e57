/*
 * Finds the top-level moov box by reading box headers from the file and seeking past other boxes,
 * then loads it into memory. It also parses box headers inside that in-memory buffer. read_moov
 * reports read failures as an error text and a malformed or absent box as an empty result.
 * parse_box_header and find_child_box check every position against the buffer bounds.
 */
#include "parse/gpmf/mp4_container.h"

#include <span>

namespace tl {

namespace {

std::expected<void, std::string> read_exact(InputFile const& file, uint64_t offset, std::span<uint8_t> out)
{
    auto got = file.read_at(offset, std::as_writable_bytes(out));
    if (!got)
        return std::unexpected(got.error());
    // A short read becomes an error carrying the fixed end-of-file text.
    if (*got != out.size())
        return std::unexpected(std::string(UNEXPECTED_EOF_TEXT));
    return {};
}

}

std::expected<std::optional<std::vector<uint8_t>>, std::string> read_moov(InputFile const& file)
{
    auto length = file.size();
    if (!length)
        return std::unexpected(length.error());
    uint64_t const file_length = *length;

    uint64_t p = 0;
    while (file_length >= 8 && p <= file_length - 8) {
        uint8_t header[8];
        if (auto ok = read_exact(file, p, header); !ok)
            return std::unexpected(ok.error());
        uint32_t const size32 = be_u32(header);
        uint32_t const type = be_u32(header + 4);
        uint64_t const remaining = file_length - p;

        uint64_t size = size32;
        // Size 0 runs to the end of the file. Size 1 means a 64-bit size follows the type, and
        // that size must cover the 16-byte header. Sizes 2 to 7 cannot hold a header and end the
        // scan.
        if (size32 == 0) {
            size = remaining;
        } else if (size32 == 1) {
            uint8_t large[8];
            if (auto ok = read_exact(file, p + 8, large); !ok)
                return std::unexpected(ok.error());
            size = be_u64(large);
            if (size < 16)
                return std::nullopt;
        } else if (size32 < 8) {
            return std::nullopt;
        }

        if (type == fourcc("moov")) {
            // A moov box declared to extend past the end of the file is read only up to the end.
            uint64_t const count = std::min(remaining, size);
            if (count > MAX_MOOV_BYTES)
                return std::nullopt;
            std::vector<uint8_t> bytes(static_cast<size_t>(count));
            if (auto ok = read_exact(file, p, bytes); !ok)
                return std::unexpected(ok.error());
            return bytes;
        }

        // Stops the scan when p + size would wrap around.
        if (size > UINT64_MAX - p)
            return std::nullopt;
        p += size;
    }
    return std::nullopt;
}

std::optional<Mp4Box> parse_box_header(Bytes buffer, uint64_t p, uint64_t limit)
{
    uint64_t const length = buffer.size();
    // Capping p means p + 16 cannot wrap. The header must fit both before limit and inside the
    // buffer.
    if (p > UINT64_MAX - 16 || p + 8 > limit || p + 8 > length)
        return std::nullopt;
    uint32_t const size32 = be_u32(buffer.data() + p);
    uint32_t const type = be_u32(buffer.data() + p + 4);

    uint64_t size = size32;
    uint64_t header = 8;
    if (size32 == 0) {
        size = length - p;
    } else if (size32 == 1) {
        if (p + 16 > length)
            return std::nullopt;
        size = be_u64(buffer.data() + p + 8);
        header = 16;
    }
    // The box must cover at least its own header and must end inside the buffer.
    if (size > UINT64_MAX - p || p + size > length || size < header)
        return std::nullopt;
    return Mp4Box { p + header, p + size, type };
}

std::optional<Mp4Box> find_child_box(Bytes buffer, uint64_t content, uint64_t end, uint32_t type)
{
    uint64_t p = content;
    while (end >= 8 && p <= end - 8) {
        auto box = parse_box_header(buffer, p, end);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        // Stops if a box does not advance the position, so the scan always ends.
        if (box->end <= p)
            return std::nullopt;
        p = box->end;
    }
    return std::nullopt;
}

}
