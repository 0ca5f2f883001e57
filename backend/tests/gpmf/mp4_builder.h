/*
 * BoxWriter appends big-endian fields to a string and back-patches each box's size when it is
 * closed, so boxes nest by calling begin, writing contents, then end in reverse order. TrakLayout
 * describes one track's sample tables, and write_trak turns it into trak/mdia/minf/stbl boxes,
 * which make_moov wraps in moov. payload_trak derives a layout that points one chunk at each
 * payload. make_clip and write_sparse_clip place payloads and moov so those offsets match where
 * the bytes actually land, in memory or in a mostly empty file. TempDir gives each test a scratch
 * directory that is removed on destruction.
 */
#pragma once

// Builds MP4 boxes and small GoPro-style clips in memory or on disk, for
// tests that need a container around telemetry payloads.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tl::test {

class BoxWriter {
public:
    // Writes a 32-bit size placeholder of 0 and the first four characters of type, so type must
    // point to at least four characters. The returned start offset must later be passed to end.
    size_t begin(char const* type)
    {
        size_t const start = m_bytes.size();
        u32(0);
        raw(std::string(type, 4));
        return start;
    }

    // A box with a 64-bit size field.
    size_t begin_large(char const* type)
    {
        // A size field of 1 marks the 64-bit form; the real size goes in the 8 bytes after the
        // type, patched by end.
        size_t const start = m_bytes.size();
        u32(1);
        raw(std::string(type, 4));
        u64(0);
        return start;
    }

    // The size covers everything from the header start to the current end; for example, begin
    // followed by 4 content bytes gives 12. A 32-bit field of 1 means begin_large opened the box,
    // so the 64-bit field at start + 8 is patched; otherwise the 32-bit field itself is patched.
    void end(size_t start)
    {
        uint64_t const size = m_bytes.size() - start;
        if (read32(start) == 1)
            patch(start + 8, size, 8);
        else
            patch(start, size, 4);
    }

    void u8(uint8_t v) { m_bytes.push_back(char(v)); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void raw(std::string const& s) { m_bytes += s; }
    void zeros(size_t n) { m_bytes.append(n, '\0'); }

    size_t size() const { return m_bytes.size(); }
    std::string const& bytes() const { return m_bytes; }
    // Moves the bytes out, leaving the writer's buffer in a moved-from state.
    std::string take() { return std::move(m_bytes); }

private:
    // Most significant byte first, as MP4 stores integers: put(0x0102, 2) appends 01 02.
    void put(uint64_t v, int width)
    {
        for (int i = width - 1; i >= 0; --i)
            m_bytes.push_back(char((v >> (i * 8)) & 0xFF));
    }
    // Overwrites width bytes in place at at, big-endian, without changing the buffer length.
    void patch(size_t at, uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes[at + i] = char((v >> ((width - 1 - i) * 8)) & 0xFF);
    }
    uint32_t read32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | uint8_t(m_bytes[at + i]);
        return v;
    }

    std::string m_bytes;
};

struct TrakLayout {
    std::string format = "gpmd";
    std::optional<uint32_t> timescale = 1000; // no mdhd when absent
    // 0 writes 32-bit creation, modification and duration fields; 1 writes them as 64-bit.
    int mdhd_version = 0;
    std::vector<std::pair<uint32_t, uint32_t>> stts; // count, delta
    // Non-zero means every sample has this size and stsz carries no per-sample table.
    uint32_t fixed_size = 0;
    std::vector<uint32_t> sizes;
    std::optional<uint32_t> stsz_count; // declared count, when it must differ
    // Chunk offsets, written as 64-bit in co64 and as 32-bit in stco otherwise.
    std::vector<uint64_t> chunks;
    bool co64 = false;
    std::vector<uint64_t> stco_too; // an stco beside a co64
    std::vector<std::pair<uint32_t, uint32_t>> stsc; // first chunk, samples per chunk
};

inline void write_trak(BoxWriter& w, TrakLayout const& layout)
{
    auto trak = w.begin("trak");
    auto mdia = w.begin("mdia");
    // Without a timescale the mdhd box is left out entirely.
    if (layout.timescale) {
        auto mdhd = w.begin("mdhd");
        w.u8(uint8_t(layout.mdhd_version));
        w.zeros(3);
        if (layout.mdhd_version == 1) {
            // Version 1 layout: 64-bit creation and modification times, 32-bit timescale, 64-bit
            // duration. The u32 after the branch fills the language and pre_defined fields.
            w.u64(0), w.u64(0), w.u32(*layout.timescale), w.u64(0);
        } else {
            w.u32(0), w.u32(0), w.u32(*layout.timescale), w.u32(0);
        }
        w.u32(0);
        w.end(mdhd);
    }
    auto hdlr = w.begin("hdlr");
    // hdlr holds version/flags, pre_defined, handler type meta, three reserved words and an empty
    // name string.
    w.u32(0), w.u32(0), w.raw("meta"), w.zeros(12), w.u8(0);
    w.end(hdlr);
    auto minf = w.begin("minf");
    auto stbl = w.begin("stbl");

    auto stsd = w.begin("stsd");
    // Exactly one sample entry, whose box type is the layout's format, with six reserved bytes and
    // data reference index 1.
    w.u32(0), w.u32(1);
    auto entry = w.begin(layout.format.c_str());
    w.zeros(6), w.u16(1);
    w.end(entry);
    w.end(stsd);

    auto stts = w.begin("stts");
    w.u32(0), w.u32(uint32_t(layout.stts.size()));
    for (auto [count, delta] : layout.stts)
        w.u32(count), w.u32(delta);
    w.end(stts);

    auto stsz = w.begin("stsz");
    w.u32(0), w.u32(layout.fixed_size);
    // The declared count follows sizes unless stsz_count overrides it, which lets tests declare
    // more samples than the table holds.
    w.u32(layout.stsz_count.value_or(uint32_t(layout.sizes.size())));
    if (layout.fixed_size == 0) {
        for (auto size : layout.sizes)
            w.u32(size);
    }
    w.end(stsz);

    auto stsc = w.begin("stsc");
    w.u32(0), w.u32(uint32_t(layout.stsc.size()));
    for (auto [first, per_chunk] : layout.stsc)
        w.u32(first), w.u32(per_chunk), w.u32(1);
    w.end(stsc);

    // An optional plain stco goes before the main chunk offset box, so a reader that simply took
    // the first offset box would read the wrong table.
    if (!layout.stco_too.empty()) {
        auto stco = w.begin("stco");
        w.u32(0), w.u32(uint32_t(layout.stco_too.size()));
        for (auto offset : layout.stco_too)
            w.u32(uint32_t(offset));
        w.end(stco);
    }
    auto co = w.begin(layout.co64 ? "co64" : "stco");
    w.u32(0), w.u32(uint32_t(layout.chunks.size()));
    for (auto offset : layout.chunks) {
        if (layout.co64)
            w.u64(offset);
        else
            w.u32(uint32_t(offset));
    }
    w.end(co);

    w.end(stbl);
    w.end(minf);
    w.end(mdia);
    w.end(trak);
}

// A `moov` box holding the given tracks, as a buffer starting at the box.
inline std::string make_moov(std::vector<TrakLayout> const& traks)
{
    BoxWriter w;
    auto moov = w.begin("moov");
    auto mvhd = w.begin("mvhd");
    // mvhd is 100 zero bytes.
    w.zeros(100);
    w.end(mvhd);
    for (auto const& trak : traks)
        write_trak(w, trak);
    w.end(moov);
    return w.take();
}

// One sample per chunk, each payload `delta` ticks of a 1000 Hz timescale.
inline TrakLayout payload_trak(std::vector<std::string> const& payloads, uint64_t first_offset, uint32_t delta, bool co64 = false)
{
    TrakLayout layout;
    layout.co64 = co64;
    // A single stts entry gives every payload the same duration. stsc {1, 1} puts one sample in
    // each chunk, starting at chunk 1.
    layout.stts = { { uint32_t(payloads.size()), delta } };
    layout.stsc = { { 1, 1 } };
    // Offsets are consecutive: payloads of 10 and 20 bytes from first_offset 28 give chunks at 28
    // and 38.
    uint64_t offset = first_offset;
    for (auto const& payload : payloads) {
        layout.sizes.push_back(uint32_t(payload.size()));
        layout.chunks.push_back(offset);
        offset += payload.size();
    }
    return layout;
}

inline void write_ftyp(BoxWriter& w)
{
    auto ftyp = w.begin("ftyp");
    // Major brand, minor version 0 and one compatible brand: 8 + 12 = 20 bytes.
    w.raw("mp41"), w.u32(0), w.raw("mp41");
    w.end(ftyp);
}

// ftyp, mdat with the payloads, then moov: the layout cameras write.
inline std::string make_clip(std::vector<std::string> const& payloads, uint32_t delta = 1001)
{
    BoxWriter w;
    write_ftyp(w);
    auto mdat = w.begin("mdat");
    // first is the offset just past the mdat header, 28 after the 20-byte ftyp. Payloads are
    // copied there back to back, as payload_trak assumes. With the default 1000 timescale, a delta
    // of 1001 gives each payload 1.001 s.
    uint64_t const first = w.size();
    for (auto const& payload : payloads)
        w.raw(payload);
    w.end(mdat);
    w.raw(make_moov({ payload_trak(payloads, first, delta) }));
    return w.take();
}

class TempDir {
public:
    TempDir()
    {
        std::random_device device;
        // A random number plus the process id keeps directory names apart across concurrent and
        // repeated runs.
        m_path = std::filesystem::temp_directory_path() / ("tl-gpmf-" + std::to_string(device()) + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        // The error_code overload keeps a cleanup failure from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path file(std::string const& name, std::string const& bytes) const
    {
        auto path = m_path / name;
        // Truncates and overwrites any existing file of that name.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A clip of `total` bytes, mostly a hole: ftyp, a 64-bit `mdat` whose
// payloads sit at its very end (past 4 GiB for large clips), then moov with
// 64-bit chunk offsets. Only the headers, payloads and moov hold data.
inline std::filesystem::path write_sparse_clip(std::filesystem::path const& path, std::vector<std::string> const& payloads,
    uint64_t mdat_size)
{
    BoxWriter head;
    write_ftyp(head);
    // mdat_size includes the 16-byte header, so the box ends at mdat_start + mdat_size.
    uint64_t const mdat_start = head.size();
    head.u32(1), head.raw("mdat"), head.u64(mdat_size);

    std::string data;
    for (auto const& payload : payloads)
        data += payload;
    uint64_t const mdat_end = mdat_start + mdat_size;
    // Payloads fill the last bytes of mdat, so with a 5 GiB mdat after the 20-byte ftyp their
    // offsets are all beyond 4 GiB.
    uint64_t const first = mdat_end - data.size();
    std::string const moov = make_moov({ payload_trak(payloads, first, 1001, true) });

    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    // ftruncate sets the full length first, leaving a hole between the header and the payloads.
    // Each pwrite must write all its bytes, and the && chain stops at the first failure.
    bool ok = fd >= 0 && ::ftruncate(fd, off_t(mdat_end + moov.size())) == 0
        && ::pwrite(fd, head.bytes().data(), head.size(), 0) == ssize_t(head.size())
        && ::pwrite(fd, data.data(), data.size(), off_t(first)) == ssize_t(data.size())
        && ::pwrite(fd, moov.data(), moov.size(), off_t(mdat_end)) == ssize_t(moov.size());
    if (fd >= 0)
        ::close(fd);
    // An empty path signals failure; callers check path.empty().
    if (!ok)
        return {};
    return path;
}

}
