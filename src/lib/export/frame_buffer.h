#pragma once

#include <cstddef>
#include <memory>

namespace tl {

// Uninitialised bytes for one frame. Large buffers come straight from the
// kernel on huge pages where it offers them: a 4K frame would otherwise cost
// eight thousand page faults each time.
class FrameBuffer {
public:
    FrameBuffer() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit FrameBuffer(size_t size);
    FrameBuffer(FrameBuffer&& other) noexcept;
    FrameBuffer& operator=(FrameBuffer&& other) noexcept;
    FrameBuffer(FrameBuffer const&) = delete;
    FrameBuffer& operator=(FrameBuffer const&) = delete;
    ~FrameBuffer();

    unsigned char* data() const { return m_data; }
    size_t capacity() const { return m_capacity; }
    // Pages of its own, given back to the kernel when dropped and never reused
    // by the allocator, so the pipe may hold on to them after a vmsplice. Whoever
    // keeps the buffer for more frames must wait until the reader is past them
    // (FramePool).
    bool owns_pages() const { return m_mapped; }

private:
    void release();

    unsigned char* m_data = nullptr;
    size_t m_capacity = 0;
    bool m_mapped = false;
};

}
