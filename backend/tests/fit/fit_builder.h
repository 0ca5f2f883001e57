/*
 * FitBuilder writes, in order into one byte vector, a FIT header, definition records, data records
 * and compressed-timestamp records. finish closes one file and chain opens the next, so that files
 * can be joined into a chain. The free functions encode little-endian integers, padded strings and
 * Unix-to-FIT times for message content. The record namespace holds field definitions for record
 * messages. describe_developer_field writes the two messages a developer field needs, and
 * read_fixture loads sample files.
 */
#pragma once

// Builds small FIT files in memory for tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace tl::fit::test {

using Bytes = std::vector<uint8_t>;

// Takes the low `size` bytes of value, least significant first; higher bytes are dropped.
inline Bytes le(uint64_t value, unsigned size)
{
    Bytes out;
    for (unsigned i = 0; i < size; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}
inline Bytes u8(uint8_t v) { return { v }; }
inline Bytes u16(uint16_t v) { return le(v, 2); }
inline Bytes u32(uint32_t v) { return le(v, 4); }
// Two's complement bytes of a signed value, as FIT stores sint32.
inline Bytes s32(int32_t v) { return le(uint32_t(v), 4); }
// Copies the string and pads it with zeros to `size`, or cuts it there when it is longer; no
// terminator is added beyond the padding.
inline Bytes text(std::string const& s, size_t size)
{
    Bytes out(s.begin(), s.end());
    out.resize(size, 0);
    return out;
}
inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto const& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// FIT seconds for a Unix time.
constexpr uint32_t fit_time(int64_t unix_seconds) { return uint32_t(unix_seconds - 631065600); }

// One field of a definition: its profile field number, its size in bytes and its FIT base type
// code.
struct FieldDef {
    uint8_t number;
    uint8_t size;
    uint8_t base_type;
};

// developer_index selects which developer data id the field belongs to.
struct DeveloperFieldDef {
    uint8_t number;
    uint8_t size;
    uint8_t developer_index;
};

class FitBuilder {
public:
    // Writes the header size, the protocol and profile version bytes, a zero data size for finish
    // to fill, and the tag. A 14-byte header is padded with a zero header CRC, and a 12-byte
    // header has none.
    explicit FitBuilder(uint8_t header_size = 14)
    {
        m_start = m_bytes.size();
        m_header_size = header_size;
        Bytes header = cat({ u8(header_size), u8(0x20), u16(2195), u32(0), text(".FIT", 4) });
        header.resize(header_size, 0);
        m_bytes.insert(m_bytes.end(), header.begin(), header.end());
    }

    FitBuilder& define(uint8_t local, uint16_t global, std::vector<FieldDef> const& fields,
        std::vector<DeveloperFieldDef> const& developer = {}, bool big_endian = false)
    {
        // Bit 0x40 marks a definition and 0x20 says developer fields follow. local is or-ed in
        // without a mask, so it must be below 16.
        m_bytes.push_back(uint8_t(0x40 | (developer.empty() ? 0 : 0x20) | local));
        m_bytes.push_back(0);
        // Architecture byte: 1 makes the global number and all later data for this local
        // big-endian, and the test must then encode that content itself.
        m_bytes.push_back(big_endian ? 1 : 0);
        m_bytes.push_back(uint8_t(big_endian ? global >> 8 : global));
        m_bytes.push_back(uint8_t(big_endian ? global : global >> 8));
        // The count is a single byte, so a definition holds at most 255 fields.
        m_bytes.push_back(uint8_t(fields.size()));
        for (auto const& f : fields)
            m_bytes.insert(m_bytes.end(), { f.number, f.size, f.base_type });
        if (!developer.empty()) {
            m_bytes.push_back(uint8_t(developer.size()));
            for (auto const& f : developer)
                m_bytes.insert(m_bytes.end(), { f.number, f.size, f.developer_index });
        }
        return *this;
    }

    // A normal header is just the local number with the top bits clear. The content must match the
    // definition's field sizes in order.
    FitBuilder& data(uint8_t local, Bytes const& content)
    {
        m_bytes.push_back(local);
        m_bytes.insert(m_bytes.end(), content.begin(), content.end());
        return *this;
    }

    // Sets bit 0x80, puts local in bits 5 and 6 and keeps the low five bits of the time offset, so
    // only locals 0 to 3 fit.
    FitBuilder& compressed(uint8_t local, uint8_t time_offset, Bytes const& content)
    {
        m_bytes.push_back(uint8_t(0x80 | (local << 5) | (time_offset & 0x1F)));
        m_bytes.insert(m_bytes.end(), content.begin(), content.end());
        return *this;
    }

    // Declares the data written so far and appends a (never checked) CRC.
    FitBuilder& finish()
    {
        // Counts from the end of this file's header, so each file in a chain declares only its own
        // bytes.
        uint32_t data_size = uint32_t(m_bytes.size() - m_start - m_header_size);
        auto size = u32(data_size);
        std::copy(size.begin(), size.end(), m_bytes.begin() + m_start + 4);
        // Placeholder CRC; tests that need a valid one rewrite it with with_crc.
        m_bytes.insert(m_bytes.end(), { 0xAB, 0xCD });
        return *this;
    }

    // Starts another file of a chain after a finished one.
    FitBuilder& chain(uint8_t header_size = 14)
    {
        // A throwaway builder only supplies the header bytes. m_start is moved to the current end
        // before they are appended, so the next finish patches the new header. Call this only
        // after finish.
        FitBuilder next(header_size);
        m_start = m_bytes.size();
        m_header_size = header_size;
        m_bytes.insert(m_bytes.end(), next.m_bytes.begin(), next.m_bytes.end());
        return *this;
    }

    // str gives the same bytes as a std::string, for readers that take text.
    Bytes const& bytes() const { return m_bytes; }
    std::string str() const { return { m_bytes.begin(), m_bytes.end() }; }

private:
    Bytes m_bytes;
    // Offset of the current file's header, which finish patches.
    size_t m_start = 0;
    uint8_t m_header_size = 14;
};

// Record fields the tests use, as the profile numbers them.
namespace record {
// Base type codes: 0x86 is uint32, 0x85 sint32, 0x84 uint16, 0x02 uint8, 0x0D byte and 0x07
// string.
constexpr FieldDef timestamp { 253, 4, 0x86 };
constexpr FieldDef position_lat { 0, 4, 0x85 };
constexpr FieldDef altitude { 2, 2, 0x84 };
constexpr FieldDef heart_rate { 3, 1, 0x02 };
constexpr FieldDef cadence { 4, 1, 0x02 };
constexpr FieldDef distance { 5, 4, 0x86 };
constexpr FieldDef speed { 6, 2, 0x84 };
constexpr FieldDef power { 7, 2, 0x84 };
// Three bytes packing 12 bits of speed and 12 bits of distance, which the decoder expands into
// components.
constexpr FieldDef compressed_speed_distance { 8, 3, 0x0D };
constexpr FieldDef cycles { 18, 1, 0x02 };
constexpr FieldDef fractional_cadence { 53, 1, 0x02 };
constexpr FieldDef enhanced_speed { 73, 4, 0x86 };
}

// Reads the whole file in binary. A missing file gives an empty string, which parse_fixture
// reports.
inline std::string read_fixture(std::string const& name)
{
    std::ifstream in(std::filesystem::path(TESSALOOM_FIXTURES) / "fit" / name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Developer field description (message 206) on local 15, after a developer data id.
inline void describe_developer_field(FitBuilder& b, uint8_t index, uint8_t number, uint8_t base_type, std::string const& name)
{
    // Locals 14 and 15 are redefined on each call, so a test's own messages should use other
    // locals. Data that uses the developer field must come after the call. The name is cut or
    // padded to 16 bytes.
    b.define(14, 207, { { 3, 1, 0x02 } }).data(14, u8(index));
    b.define(15, 206, { { 0, 1, 0x02 }, { 1, 1, 0x02 }, { 2, 1, 0x02 }, { 3, 16, 0x07 } })
        .data(15, cat({ u8(index), u8(number), u8(base_type), text(name, 16) }));
}

}
