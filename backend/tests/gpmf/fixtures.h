#pragma once

// The real GoPro recordings of the shared fixtures, and raw telemetry tracks
// cut back into the payloads the camera wrote one per sample.

#include "parse/gpmf/big_endian.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tl::test {

inline std::filesystem::path gopro_fixture(std::string const& name)
{
    return std::filesystem::path(TESSALOOM_FIXTURES) / "gopro" / name;
}

inline std::string read_fixture(std::string const& name)
{
    std::ifstream in(gopro_fixture(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each top-level DEVC record of a raw track is one payload.
inline std::vector<std::string> split_payloads(std::string const& raw)
{
    std::vector<std::string> payloads;
    size_t offset = 0;
    while (offset + 8 <= raw.size()) {
        auto const* p = reinterpret_cast<uint8_t const*>(raw.data() + offset);
        size_t const length = size_t(p[5]) * be_u16(p + 6);
        size_t const padded = 8 + ((length + 3) & ~size_t(3));
        payloads.push_back(raw.substr(offset, padded));
        offset += padded;
    }
    return payloads;
}

}
