/*
 * Reserves a string's capacity and, when it spans at least two huge pages, advises the kernel to
 * back it with huge pages.
 */
#include "model/large_buffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace tl {

void reserve_large(std::string& text, size_t bytes)
{
    text.reserve(bytes);
    constexpr uintptr_t huge_page = 2 << 20;
    if (text.capacity() < 2 * huge_page)
        return;
    auto begin = reinterpret_cast<uintptr_t>(text.data());
    // Rounded inward, so only whole 2 MiB pages lying inside the buffer are advised.
    uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    uintptr_t last = (begin + text.capacity()) & ~(huge_page - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // advice only
}

}
