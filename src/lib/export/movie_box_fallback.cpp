/*
 * Reads MP4/QuickTime box structure. read_moov walks top-level box headers straight from the file
 * and copies out the first moov box. parse_box_header reads one header inside an in-memory buffer,
 * such as that copy. Both read 32-bit big-endian sizes, take 1 to mean a 64-bit size follows the
 * type, and take 0 to mean the box runs to the end of the file or buffer. Truncated or malformed
 * structure gives nothing; only I/O failures are errors.
 */
#include "export/movie_box_fallback.h"

#include <cstddef>

namespace tl::movie_fallback {

static uint32_t be_u32(uint8_t const* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

static uint64_t be_u64(uint8_t const* p) { return (uint64_t(be_u32(p)) << 32) | be_u32(p + 4); }

static std::expected<bool, std::string> read_exact(InputFile const& file, uint64_t offset, uint8_t* into, size_t count)
{
    auto got = file.read_at(offset, std::span<std::byte>(reinterpret_cast<std::byte*>(into), count));
    if (!got)
        return std::unexpected(got.error());
    // A short read at end of file is false rather than an error, so callers treat truncation as
    // having no box.
    return *got == count;
}

std::expected<std::optional<std::vector<uint8_t>>, std::string> read_moov(InputFile const& file)
{
    auto size = file.size();
    if (!size)
        return std::unexpected(size.error());
    uint64_t const file_size = *size;
    uint64_t offset = 0;
    // offset never exceeds file_size, as the check after each step keeps it, so this subtraction
    // cannot wrap.
    while (file_size - offset >= 8) {
        // 16 bytes: the 8-byte header plus room for a 64-bit size.
        uint8_t header[16];
        auto ok = read_exact(file, offset, header, 8);
        if (!ok)
            return std::unexpected(ok.error());
        if (!*ok)
            return std::nullopt;
        uint64_t box_size = be_u32(header);
        if (box_size == 1) {
            auto wide = read_exact(file, offset + 8, header + 8, 8);
            if (!wide)
                return std::unexpected(wide.error());
            if (!*wide)
                return std::nullopt;
            box_size = be_u64(header + 8);
            // A 64-bit size must at least cover its own 16-byte header.
            if (box_size < 16)
                return std::nullopt;
        } else if (box_size == 0) {
            // Size 0 means the box extends to the end of the file.
            box_size = file_size - offset;
        } else if (box_size < 8) {
            return std::nullopt;
        }
        // The type field and the four bytes of "moov" are read the same big-endian way, so the
        // comparison does not depend on host byte order.
        if (be_u32(header + 4) == be_u32(reinterpret_cast<uint8_t const*>("moov"))) {
            // A box that claims more than the file holds is copied only up to the end of the file.
            uint64_t const count = std::min(box_size, file_size - offset);
            if (count > MAX_MOOV_BYTES)
                return std::nullopt;
            std::vector<uint8_t> bytes(count);
            auto whole = read_exact(file, offset, bytes.data(), count);
            if (!whole)
                return std::unexpected(whole.error());
            if (!*whole)
                return std::nullopt;
            return bytes;
        }
        // Guards the addition against wrapping. A box that reaches past the end also ends the walk
        // with nothing.
        if (box_size > UINT64_MAX - offset)
            return std::nullopt;
        offset += box_size;
        if (offset > file_size)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Mp4Box> parse_box_header(Bytes buffer, uint64_t position, uint64_t limit)
{
    // limit bounds only the 8-byte header. position > UINT64_MAX - 8 is tested first so that
    // position + 8 cannot wrap.
    if (position > UINT64_MAX - 8 || position + 8 > limit || position + 8 > buffer.size())
        return std::nullopt;
    uint64_t size = be_u32(buffer.data() + position);
    uint64_t header = 8;
    if (size == 0) {
        // Size 0 here runs to the end of the buffer, not to limit.
        size = buffer.size() - position;
    } else if (size == 1) {
        if (position + 16 > buffer.size())
            return std::nullopt;
        size = be_u64(buffer.data() + position + 8);
        header = 16;
    }
    // This rejects sizes 2 to 7 and 64-bit sizes below 16. Example: at position 100, a size of 40
    // gives content 108 and end 140, provided the buffer holds 140 bytes.
    if (size < header || size > UINT64_MAX - position || position + size > buffer.size())
        return std::nullopt;
    return Mp4Box { position + header, position + size, be_u32(buffer.data() + position + 4) };
}

}
