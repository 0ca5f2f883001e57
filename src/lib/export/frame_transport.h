#pragma once

#include "dispatch/command.h"
#include "export/frame_buffer.h"
#include "export/frame_pool.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

struct FrameRange {
    uint64_t start = 0;
    uint64_t end = 0;
};

// One decompressed frame; the buffer is not zero-filled first.
struct Frame {
    FrameBuffer data;
    size_t size = 0;
    std::string_view bytes() const { return { reinterpret_cast<char const*>(data.data()), size }; }
};

std::expected<std::vector<FrameRange>, std::string> parse_lens(std::string_view lens, uint64_t body_length);

// Decodes one raw DEFLATE stream into exactly `frame_size` bytes.
std::expected<Frame, std::string> inflate_frame(std::string_view compressed, uint64_t frame_size);

// The same into `out`, which holds at least frame_size + 1 bytes.
std::expected<void, std::string> inflate_frame_into(std::string_view compressed, uint64_t frame_size, unsigned char* out);

std::expected<std::vector<Frame>, std::string> inflate_frames_parallel(std::string_view body, std::vector<FrameRange> const& ranges, uint64_t frame_size);

// The same into buffers taken from `pool` (see FramePool::take for `consumed`).
// On failure the buffers already taken go back to the pool; on success
// handing them back is the caller's.
std::expected<std::vector<Frame>, std::string> inflate_frames_parallel(std::string_view body, std::vector<FrameRange> const& ranges, uint64_t frame_size, FramePool& pool, uint64_t consumed);

// Runs `work(i)` for every i below `count` on the work pool, on at most
// `threads` of its threads at once (0: as many as it has); frames not yet
// started are skipped after the first failure, whose message is returned.
std::expected<void, std::string> for_each_frame(size_t count, std::function<std::expected<void, std::string>(size_t)> const& work, size_t threads = 0);

}
