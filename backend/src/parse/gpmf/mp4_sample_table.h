#pragma once

// The sample table of the first GPMF telemetry track of an in-memory `moov`:
// where each sample lies in the file and how long it lasts. Reads only the
// buffer; the media data is never touched.

#include "parse/gpmf/mp4_container.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace tl {

struct SampleRef {
    uint64_t offset = 0;
    uint32_t size = 0;
    double duration = 0; // seconds
};

struct SttsEntry {
    uint32_t count = 0;
    uint32_t delta = 0;
};

struct StscEntry {
    uint32_t first_chunk = 0;
    uint32_t samples_per_chunk = 0;
};

// Sizes are either one value for all or a table of 32-bit entries left in
// the buffer, already checked to lie within it.
struct SampleSizes {
    uint32_t fixed = 0;
    uint32_t count = 0;
    Bytes table;
    uint32_t at(uint32_t k) const { return fixed != 0 ? fixed : be_u32(table.data() + uint64_t(k) * 4); }
};

struct ChunkOffsets {
    uint64_t count = 0;
    bool wide = false; // co64
    Bytes table;
    uint64_t at(uint64_t m) const { return wide ? be_u64(table.data() + m * 8) : be_u32(table.data() + m * 4); }
};

// A direct child of `moov` whose header does not parse: the file cannot be
// trusted as a container at all.
struct ContainerUnreadable { };

using GpmdTableResult = std::expected<std::optional<std::vector<SampleRef>>, ContainerUnreadable>;

GpmdTableResult find_gpmd_sample_table(Bytes moov, Mp4Box const& moov_box);

// Each takes the content range of `mdia` (the timescale) or `stbl` (the rest).
uint32_t read_media_timescale(Bytes moov, uint64_t content, uint64_t end);
std::vector<SttsEntry> read_stts(Bytes moov, uint64_t content, uint64_t end);
std::optional<SampleSizes> read_stsz(Bytes moov, uint64_t content, uint64_t end);
std::optional<ChunkOffsets> read_chunk_offsets(Bytes moov, uint64_t content, uint64_t end);
std::optional<std::vector<StscEntry>> read_stsc(Bytes moov, uint64_t content, uint64_t end);

std::vector<SampleRef> build_sample_table(std::vector<SttsEntry> const& stts, SampleSizes const& sizes,
    ChunkOffsets const& chunks, std::vector<StscEntry> const& stsc, uint32_t timescale);

}
