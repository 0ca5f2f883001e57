/*
 * Looks up embedded files: the seeded hash, masked to the power-of-two slot count, picks one slot
 * (8 slots use hash & 7). Empty or out-of-range slots, or a different stored path, give null.
 */
#include "embedded_assets.h"

namespace tl::config {

uint64_t asset_path_hash(uint64_t seed, std::string_view path)
{
    uint64_t hash = 0xcbf29ce484222325ull ^ seed;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

EmbeddedAsset const* EmbeddedAssetTable::find(std::string_view path) const
{
    if (slots.empty())
        return nullptr;
    int32_t index = slots[asset_path_hash(seed, path) & (slots.size() - 1)];
    if (index < 0 || static_cast<size_t>(index) >= assets.size())
        return nullptr;
    EmbeddedAsset const& asset = assets[index];
    return asset.path == path ? &asset : nullptr;
}

}
