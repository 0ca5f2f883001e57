/*
 * Allocates and frees the single block behind a FrameBuffer. Sizes of 2 MiB and more are mapped
 * anonymously with a huge-page hint, smaller ones come from new[], and m_mapped records which of
 * the two release paths the block needs.
 */
#include "export/frame_buffer.h"

#include <new>
#include <sys/mman.h>
#include <utility>

namespace tl {

static constexpr size_t huge_page = size_t(2) << 20;

FrameBuffer::FrameBuffer(size_t size)
    : m_capacity(size)
{
    if (size >= huge_page) {
        // Rounded up to whole 2 MiB pages and kept as the capacity, so that munmap gets the mapped
        // length: 8,294,401 bytes become 5 × 2,097,152 = 10,485,760.
        size_t const length = (size + huge_page - 1) / huge_page * huge_page;
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(p, length, MADV_HUGEPAGE);
        m_data = static_cast<unsigned char*>(p);
        m_capacity = length;
        m_mapped = true;
        return;
    }
    // A zero size still gets one byte, so data() is non-null for every buffer built with a size.
    m_data = new unsigned char[size ? size : 1];
}

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept
{
    // Without this check, self-assignment would release the block it is about to take.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

FrameBuffer::~FrameBuffer()
{
    release();
}

void FrameBuffer::release()
{
    if (!m_data)
        return;
    if (m_mapped)
        ::munmap(m_data, m_capacity);
    else
        delete[] m_data;
    m_data = nullptr;
    m_capacity = 0;
}

}
