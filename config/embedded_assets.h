#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tl::config {

// One file of the built user interface, stored brotli-compressed.
struct EmbeddedAsset {
    std::string_view path; // absolute, "/index.html"
    std::string_view compressed;
    uint64_t served_size; // size after decompression
};

// The table of embedded files, generated at build time as a perfect hash
// (hash and displace): one seeded hash picks a bucket, whose displacement
// pair places the path in its own slot; a lookup is one hash and one
// comparison.
struct EmbeddedAssetTable {
    uint64_t seed = 0;
    std::span<uint32_t const> displacements; // (d1, d2) per bucket
    std::span<int32_t const> slots;          // index into assets, or -1
    std::span<EmbeddedAsset const> assets;

    EmbeddedAsset const* find(std::string_view path) const;
};

// FNV-1a over the path from the basis mixed with the seed, then a 64-bit
// finaliser so every bit of the result depends on every byte.
uint64_t asset_path_hash(uint64_t seed, std::string_view path);

// The slot of a hash under a bucket's displacement pair; the generator uses
// the same arithmetic.
uint64_t asset_slot(uint64_t hash, uint32_t d1, uint32_t d2, uint64_t slot_count);
uint64_t asset_bucket(uint64_t hash, uint64_t bucket_count);

// Defined by the generated table (library tl_ui_files).
EmbeddedAssetTable const& embedded_asset_table();

}
