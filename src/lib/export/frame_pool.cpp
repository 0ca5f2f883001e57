/*
 * Hands out and takes back frame buffers under one mutex. take reuses an idle buffer whose pipe
 * mark the reader has passed, or allocates a fresh one. give_back keeps only buffers sized for the
 * current frame size, and only while the idle bytes stay within the limit.
 */
#include "export/frame_pool.h"

#include <utility>

namespace tl {

FrameBuffer FramePool::take(size_t size, uint64_t consumed)
{
    // Buffers of an old size are swapped into this local and freed on return, after the lock has
    // been released.
    std::vector<Idle> stale;
    {
        std::lock_guard lock(m_mutex);
        // An export keeps one frame size; buffers of another size will not serve.
        if (size != m_size) {
            stale.swap(m_idle);
            m_idle_bytes = 0;
            m_size = size;
        }
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            // The pipe still refers to this buffer's pages until the reader passes its mark; a
            // mark of 0 is always passed.
            if (it->pipe_mark > consumed)
                continue;
            FrameBuffer buffer = std::move(it->buffer);
            m_idle_bytes -= buffer.capacity();
            m_idle.erase(it);
            return buffer;
        }
    }
    return FrameBuffer(size);
}

void FramePool::give_back(FrameBuffer buffer, uint64_t pipe_mark)
{
    if (!buffer.data())
        return;
    std::lock_guard lock(m_mutex);
    // The capacity must lie between the current size and just under twice it. For a size of
    // 3,000,001 the buffer maps 4,194,304 bytes, half of which is 2,097,152, so it fits. A buffer
    // from an older, smaller size does not fit, and before any take m_size is 0, so nothing fits.
    bool const fits = buffer.capacity() >= m_size && buffer.capacity() / 2 < m_size;
    if (!fits || m_idle_bytes + buffer.capacity() > m_keep_bytes)
        return;
    m_idle_bytes += buffer.capacity();
    m_idle.push_back({ std::move(buffer), pipe_mark });
}

size_t FramePool::idle_bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_idle_bytes;
}

}
