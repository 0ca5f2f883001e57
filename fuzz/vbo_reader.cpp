/*
 * Runs the VBO reader on arbitrary bytes and traps if it returns a track that has no sample rows.
 */
#include "parse/readers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    auto track = tl::parse_vbo("fuzz.vbo", std::string_view(reinterpret_cast<char const*>(data), size));
    if (track && track->samples.empty())
        __builtin_trap(); // a Track always carries its rows
    return 0;
}
