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

// The table of embedded files, generated at build time. Lookup is one
// seeded hash into a power-of-two slot array and one comparison.
struct EmbeddedAssetTable {
    uint64_t seed = 0;
    std::span<int32_t const> slots; // index into assets, or -1
    std::span<EmbeddedAsset const> assets;

    EmbeddedAsset const* find(std::string_view path) const;
};

// FNV-1a over the path, started from the basis mixed with the seed; the
// generator uses the same function to pick a seed without collisions.
uint64_t asset_path_hash(uint64_t seed, std::string_view path);

// Defined by the generated table (library tl_ui_files).
EmbeddedAssetTable const& embedded_asset_table();

}
