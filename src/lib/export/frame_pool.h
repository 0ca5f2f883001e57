#pragma once

#include "export/frame_buffer.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tl {

// Frame buffers kept from one batch of an export to the next, so that a batch
// costs neither fresh pages from the kernel nor the faults of touching them.
// A buffer whose pages were spliced into the encoder's pipe comes back with
// the pipe position just past its last byte, and is handed out again only
// once the reader has read that far: until then the pipe still points into it.
class FramePool {
public:
    explicit FramePool(size_t keep_bytes)
        : m_keep_bytes(keep_bytes)
    {
    }

    // A buffer of at least `size` bytes, its contents left as they were.
    // `consumed` is how far the pipe's reader has read. Throws std::bad_alloc.
    FrameBuffer take(size_t size, uint64_t consumed);
    // Keeps `buffer` for a later batch while the idle buffers stay within the
    // pool's bytes; drops it otherwise.
    void give_back(FrameBuffer buffer, uint64_t pipe_mark);

    size_t idle_bytes() const;

private:
    struct Idle {
        FrameBuffer buffer;
        uint64_t pipe_mark;
    };

    mutable std::mutex m_mutex;
    std::vector<Idle> m_idle;
    size_t m_size = 0;
    size_t m_idle_bytes = 0;
    size_t const m_keep_bytes;
};

}
