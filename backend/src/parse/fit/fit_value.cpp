/*
 * Implements the FitArena bump allocator, which hands out aligned pieces of 64 KiB blocks and can
 * be reset to reuse its first block.
 */
#include "parse/fit/fit_value.h"

#include <cstring>

namespace tl::fit {

std::string_view FitArena::copy(std::string_view text)
{
    // Empty text allocates nothing and returns an empty view.
    if (text.empty())
        return {};
    char* p = allocate<char>(text.size());
    std::memcpy(p, text.data(), text.size());
    return { p, text.size() };
}

void FitArena::reset()
{
    if (m_blocks.empty())
        return;
    m_blocks.resize(1);
    m_cursor = m_blocks.front().get();
    // The first block may be larger than 64 KiB, so its size is remembered and restored here.
    m_left = m_first_size;
}

void* FitArena::allocate_bytes(size_t size, size_t align)
{
    constexpr size_t block_size = 64 * 1024;
    // The padding aligns the cursor; with the cursor at an address ending in 3 and an alignment of
    // 8, it is 5.
    size_t pad = m_cursor ? (align - reinterpret_cast<uintptr_t>(m_cursor) % align) % align : 0;
    if (!m_cursor || pad + size > m_left) {
        // Adding the alignment leaves room for padding; the rest of the previous block is
        // abandoned.
        size_t want = std::max(block_size, size + align);
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(want));
        if (m_blocks.size() == 1)
            m_first_size = want;
        m_cursor = m_blocks.back().get();
        m_left = want;
        pad = (align - reinterpret_cast<uintptr_t>(m_cursor) % align) % align;
    }
    std::byte* p = m_cursor + pad;
    m_cursor = p + size;
    m_left -= pad + size;
    return p;
}

}
