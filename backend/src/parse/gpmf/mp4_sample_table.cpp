/*
 * Builds the list of payload locations and durations for the gpmd track of an in-memory moov.
 * find_gpmd_sample_table walks the trak boxes. read_track_table descends through mdia, minf and
 * stbl, checks the stsd format, and collects the timescale and the stts, stsz, chunk offset and
 * stsc tables. build_sample_table combines them: stsc assigns samples to chunks, samples in a
 * chunk follow each other from the chunk offset, and durations come from stts in sample order.
 * Counts declared in the file are clamped to what fits in the buffer.
 */
#include "parse/gpmf/mp4_sample_table.h"

#include <algorithm>

namespace tl {

namespace {

bool within(Bytes buffer, uint64_t position, uint64_t count)
{
    // Checks that count bytes starting at position lie inside buffer, without any addition that
    // could wrap.
    return position <= buffer.size() && count <= buffer.size() - position;
}

// Durations in sample order, handed out one by one as the table is built.
class DurationCursor {
public:
    explicit DurationCursor(std::vector<SttsEntry> const& stts) : m_stts(stts) { }

    uint32_t next()
    {
        // Skips entries that are used up, including any with a count of 0. Example: stts {(2,
        // 100), (1, 50)} yields 100, 100, 50 and then 0 for every later sample.
        while (m_entry < m_stts.size() && m_used == m_stts[m_entry].count) {
            ++m_entry;
            m_used = 0;
        }
        if (m_entry == m_stts.size())
            return 0;
        ++m_used;
        return m_stts[m_entry].delta;
    }

private:
    // Refers to the caller's vector, which must outlive the cursor.
    std::vector<SttsEntry> const& m_stts;
    size_t m_entry = 0;
    uint32_t m_used = 0;
};

std::optional<std::vector<SampleRef>> read_track_table(Bytes moov, Mp4Box const& trak)
{
    auto mdia = find_child_box(moov, trak.content, trak.end, fourcc("mdia"));
    if (!mdia)
        return std::nullopt;
    auto hdlr = find_child_box(moov, mdia->content, mdia->end, fourcc("hdlr"));
    // The handler box must hold at least 12 bytes, although its contents are not read here.
    if (!hdlr || hdlr->content + 12 > hdlr->end)
        return std::nullopt;
    auto minf = find_child_box(moov, mdia->content, mdia->end, fourcc("minf"));
    if (!minf)
        return std::nullopt;
    auto stbl = find_child_box(moov, minf->content, minf->end, fourcc("stbl"));
    if (!stbl)
        return std::nullopt;
    auto stsd = find_child_box(moov, stbl->content, stbl->end, fourcc("stsd"));
    // Version and flags, entry count, then the first entry's size and format.
    if (!stsd || stsd->content + 16 > stsd->end || be_u32(moov.data() + stsd->content + 12) != fourcc("gpmd"))
        return std::nullopt;

    // A missing stts gives every sample a duration of 0. A missing stsz, chunk offset table or
    // stsc rejects the track.
    uint32_t const timescale = read_media_timescale(moov, mdia->content, mdia->end);
    auto const stts = read_stts(moov, stbl->content, stbl->end);
    auto const sizes = read_stsz(moov, stbl->content, stbl->end);
    auto const chunks = read_chunk_offsets(moov, stbl->content, stbl->end);
    auto const stsc = read_stsc(moov, stbl->content, stbl->end);
    if (!sizes || !chunks || !stsc)
        return std::nullopt;
    return build_sample_table(stts, *sizes, *chunks, *stsc, timescale);
}

}

GpmdTableResult find_gpmd_sample_table(Bytes moov, Mp4Box const& moov_box)
{
    std::optional<std::vector<SampleRef>> found;
    uint64_t p = moov_box.content;
    while (moov_box.end >= 8 && p <= moov_box.end - 8) {
        auto child = parse_box_header(moov, p, moov_box.end);
        if (!child)
            return std::unexpected(ContainerUnreadable {});
        // Keeps the first trak whose table reads successfully. Later boxes are still walked, so a
        // broken header anywhere reports the container as unreadable.
        if (!found && child->type == fourcc("trak"))
            found = read_track_table(moov, *child);
        if (child->end <= p)
            break;
        p = child->end;
    }
    return found;
}

uint32_t read_media_timescale(Bytes moov, uint64_t content, uint64_t end)
{
    auto mdhd = find_child_box(moov, content, end, fourcc("mdhd"));
    if (!mdhd || !within(moov, mdhd->content, 1))
        return 1;
    // A missing or short mdhd gives a timescale of 1. Version 1 of mdhd has 8-byte creation and
    // modification times, which moves the timescale from byte 12 to byte 20.
    uint64_t const at = moov[mdhd->content] == 1 ? mdhd->content + 20 : mdhd->content + 12;
    if (!within(moov, at, 4))
        return 1;
    return be_u32(moov.data() + at);
}

std::vector<SttsEntry> read_stts(Bytes moov, uint64_t content, uint64_t end)
{
    std::vector<SttsEntry> entries;
    auto stts = find_child_box(moov, content, end, fourcc("stts"));
    if (!stts || !within(moov, stts->content, 8))
        return entries;
    uint64_t const declared = be_u32(moov.data() + stts->content + 4);
    // The count is limited by what fits between the first entry and the end of moov, not the end
    // of the stts box.
    uint64_t const fits = (moov.size() - stts->content - 8) / 8;
    uint64_t const count = std::min(declared, fits);
    entries.reserve(count);
    uint8_t const* p = moov.data() + stts->content + 8;
    for (uint64_t i = 0; i < count; ++i, p += 8)
        entries.push_back({ be_u32(p), be_u32(p + 4) });
    return entries;
}

std::optional<SampleSizes> read_stsz(Bytes moov, uint64_t content, uint64_t end)
{
    auto stsz = find_child_box(moov, content, end, fourcc("stsz"));
    if (!stsz || !within(moov, stsz->content, 12))
        return std::nullopt;
    SampleSizes sizes;
    sizes.fixed = be_u32(moov.data() + stsz->content + 4);
    // The count is clamped to moov.size() / 4. With a fixed size, no per-sample table is read.
    sizes.count = static_cast<uint32_t>(std::min<uint64_t>(be_u32(moov.data() + stsz->content + 8), moov.size() / 4));
    if (sizes.fixed == 0) {
        uint64_t const table = stsz->content + 12;
        if (!within(moov, table, uint64_t(sizes.count) * 4))
            return std::nullopt;
        sizes.table = moov.subspan(table, uint64_t(sizes.count) * 4);
    }
    return sizes;
}

std::optional<ChunkOffsets> read_chunk_offsets(Bytes moov, uint64_t content, uint64_t end)
{
    ChunkOffsets chunks;
    auto box = find_child_box(moov, content, end, fourcc("co64"));
    // co64, with 64-bit offsets, is preferred over stco, which holds 32-bit offsets.
    chunks.wide = box.has_value();
    if (!box)
        box = find_child_box(moov, content, end, fourcc("stco"));
    if (!box || !within(moov, box->content, 8))
        return std::nullopt;
    uint64_t const width = chunks.wide ? 8 : 4;
    uint64_t const fits = (moov.size() - box->content - 8) / width;
    chunks.count = std::min<uint64_t>(be_u32(moov.data() + box->content + 4), fits);
    chunks.table = moov.subspan(box->content + 8, chunks.count * width);
    return chunks;
}

std::optional<std::vector<StscEntry>> read_stsc(Bytes moov, uint64_t content, uint64_t end)
{
    auto stsc = find_child_box(moov, content, end, fourcc("stsc"));
    if (!stsc || !within(moov, stsc->content, 8))
        return std::nullopt;
    uint64_t const fits = (moov.size() - stsc->content - 8) / 12;
    uint64_t const count = std::min<uint64_t>(be_u32(moov.data() + stsc->content + 4), fits);
    std::vector<StscEntry> entries;
    entries.reserve(count);
    uint8_t const* p = moov.data() + stsc->content + 8;
    // From each 12-byte entry, only the first chunk and the samples per chunk are read.
    for (uint64_t i = 0; i < count; ++i, p += 12)
        entries.push_back({ be_u32(p), be_u32(p + 4) });
    return entries;
}

std::vector<SampleRef> build_sample_table(std::vector<SttsEntry> const& stts, SampleSizes const& sizes,
    ChunkOffsets const& chunks, std::vector<StscEntry> const& stsc, uint32_t timescale)
{
    std::vector<SampleRef> table;
    table.reserve(std::min<uint32_t>(sizes.count, 1u << 20));
    // A timescale of 0 is read as 1, so durations stay finite.
    double const scale = timescale == 0 ? 1.0 : double(timescale);
    DurationCursor durations(stts);
    uint32_t k = 0;

    for (size_t i = 0; i < stsc.size() && k < sizes.count; ++i) {
        uint32_t const per_chunk = stsc[i].samples_per_chunk;
        // Without samples a range emits nothing; skipping it keeps a table of
        // overlapping empty ranges from costing entries × chunks.
        if (per_chunk == 0)
            continue;
        // Chunk numbers are 1-based, and 0 is taken as 1. A range ends at the next entry's first
        // chunk or at the chunk count. Example: stsc {(1, 2), (3, 1)} with 4 chunks puts 2 samples
        // in each of chunks 1 and 2 and 1 sample in each of chunks 3 and 4.
        uint64_t const first = std::max<uint32_t>(stsc[i].first_chunk, 1) - 1;
        uint64_t last = i + 1 < stsc.size() ? std::max<uint32_t>(stsc[i + 1].first_chunk, 1) - 1 : chunks.count;
        last = std::min(last, chunks.count);

        for (uint64_t m = first; m < last && k < sizes.count; ++m) {
            uint64_t offset = chunks.at(m);
            for (uint32_t n = 0; n < per_chunk && k < sizes.count; ++n, ++k) {
                uint32_t const size = sizes.at(k);
                // Example: a delta of 1001 at timescale 1000 gives 1.001 s.
                table.push_back({ offset, size, double(durations.next()) / scale });
                // The next sample in the chunk starts right after this one. The sum saturates at
                // UINT64_MAX instead of wrapping.
                offset = size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
            }
        }
    }
    return table;
}

}
