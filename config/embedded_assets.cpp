#include "embedded_assets.h"

namespace tl::config {

uint64_t asset_path_hash(uint64_t seed, std::string_view path)
{
    uint64_t hash = 0xcbf29ce484222325ull ^ seed;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

uint64_t asset_bucket(uint64_t hash, uint64_t bucket_count)
{
    return (hash >> 42) % bucket_count;
}

uint64_t asset_slot(uint64_t hash, uint32_t d1, uint32_t d2, uint64_t slot_count)
{
    uint64_t f1 = (hash >> 21) & 0x1fffff;
    uint64_t f2 = hash & 0x1fffff;
    return (f2 + f1 * d1 + d2) % slot_count;
}

EmbeddedAsset const* EmbeddedAssetTable::find(std::string_view path) const
{
    size_t buckets = displacements.size() / 2;
    if (buckets == 0 || slots.empty())
        return nullptr;
    uint64_t hash = asset_path_hash(seed, path);
    uint64_t bucket = asset_bucket(hash, buckets);
    int32_t index = slots[asset_slot(hash, displacements[2 * bucket], displacements[2 * bucket + 1], slots.size())];
    if (index < 0 || static_cast<size_t>(index) >= assets.size())
        return nullptr;
    EmbeddedAsset const& asset = assets[index];
    return asset.path == path ? &asset : nullptr;
}

}
