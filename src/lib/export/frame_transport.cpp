#include "export/frame_transport.h"

#include "dispatch/raw_body.h"
#include "export/export_commands.h"
#include "export/export_session.h"
#include "export/work_pool.h"

#include <atomic>
#include <libdeflate.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <optional>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <zlib.h>

namespace tl {

std::expected<std::vector<FrameRange>, std::string> parse_lens(std::string_view lens, uint64_t body_length)
{
    std::vector<FrameRange> ranges;
    uint64_t end = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = lens.find(',', start);
        auto piece = lens.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto length = parse_u64(piece);
        if (!length)
            return std::unexpected("bad lens header");
        if (*length > body_length - end)
            return std::unexpected("lens overrun body");
        ranges.push_back({ end, end + *length });
        end += *length;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (end != body_length)
        return std::unexpected("lens sum " + std::to_string(end) + " != body " + std::to_string(body_length));
    return ranges;
}

namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* thread_decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    return decompressor.get();
}

std::string size_mismatch(uint64_t produced, uint64_t frame_size)
{
    return "inflate produced " + std::to_string(produced) + " bytes, expected " + std::to_string(frame_size);
}

// The streaming decoder tells a stream that merely ends early (its output so
// far counts) from one that is corrupt, which the one-shot decoder cannot.
std::expected<uint64_t, std::string> inflate_streaming(std::string_view compressed, uint64_t limit, unsigned char* out)
{
    z_stream stream {};
    if (inflateInit2(&stream, -15) != Z_OK)
        return std::unexpected("corrupt deflate stream");
    auto const* next_in = reinterpret_cast<unsigned char const*>(compressed.data());
    uint64_t in_left = compressed.size();
    uint64_t produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (stream.avail_in == 0 && in_left > 0) {
            stream.next_in = const_cast<unsigned char*>(next_in);
            stream.avail_in = static_cast<uInt>(std::min<uint64_t>(in_left, 1u << 30));
            next_in += stream.avail_in;
            in_left -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            if (produced >= limit)
                break;
            stream.next_out = out + produced;
            stream.avail_out = static_cast<uInt>(std::min<uint64_t>(limit - produced, 1u << 30));
        }
        uInt before = stream.avail_out;
        rc = inflate(&stream, Z_NO_FLUSH);
        produced += before - stream.avail_out;
        if (rc == Z_BUF_ERROR && stream.avail_in == 0 && in_left == 0)
            break; // the input ran out before the final block
        if (rc == Z_BUF_ERROR && stream.avail_out == 0)
            rc = Z_OK;
    }
    inflateEnd(&stream);
    if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
        return std::unexpected("corrupt deflate stream");
    return produced;
}

}

std::expected<void, std::string> inflate_frame_into(std::string_view compressed, uint64_t frame_size, unsigned char* out)
{
    size_t produced = 0;
    size_t consumed = 0;
    auto rc = libdeflate_deflate_decompress_ex(thread_decompressor(), compressed.data(), compressed.size(), out, frame_size + 1, &consumed, &produced);
    if (rc == LIBDEFLATE_SUCCESS) {
        if (produced != frame_size)
            return std::unexpected(size_mismatch(produced, frame_size));
        return {};
    }
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
        return std::unexpected(size_mismatch(frame_size + 1, frame_size));
    auto streamed = inflate_streaming(compressed, frame_size + 1, out);
    if (!streamed)
        return std::unexpected(streamed.error());
    if (*streamed != frame_size)
        return std::unexpected(size_mismatch(*streamed, frame_size));
    return {};
}

std::expected<Frame, std::string> inflate_frame(std::string_view compressed, uint64_t frame_size)
{
    Frame frame;
    if (frame_size >= SIZE_MAX / 2)
        return std::unexpected("not enough memory for a frame of " + std::to_string(frame_size) + " bytes");
    try {
        frame.data = FrameBuffer(frame_size + 1);
    } catch (std::bad_alloc const&) {
        return std::unexpected("not enough memory for a frame of " + std::to_string(frame_size) + " bytes");
    }
    frame.size = frame_size;
    if (auto ok = inflate_frame_into(compressed, frame_size, frame.data.data()); !ok)
        return std::unexpected(ok.error());
    return frame;
}

std::expected<void, std::string> for_each_frame(size_t count, std::function<std::expected<void, std::string>(size_t)> const& work)
{
    std::atomic<bool> failed = false;
    std::mutex first_mutex;
    std::optional<std::string> first;
    work_pool().execute([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](tbb::blocked_range<size_t> const& part) {
            for (size_t i = part.begin(); i != part.end(); ++i) {
                if (failed.load(std::memory_order_relaxed))
                    return;
                std::expected<void, std::string> result;
                try {
                    result = work(i);
                } catch (std::bad_alloc const&) {
                    result = std::unexpected("not enough memory for the frames of this batch");
                } catch (std::length_error const&) {
                    result = std::unexpected("not enough memory for the frames of this batch");
                }
                if (!result) {
                    std::lock_guard lock(first_mutex);
                    if (!first)
                        first = result.error();
                    failed = true;
                    return;
                }
            }
        });
    });
    if (first)
        return std::unexpected(*first);
    return {};
}

std::expected<std::vector<Frame>, std::string> inflate_frames_parallel(std::string_view body, std::vector<FrameRange> const& ranges, uint64_t frame_size)
{
    std::vector<Frame> frames(ranges.size());
    auto done = for_each_frame(ranges.size(), [&](size_t i) -> std::expected<void, std::string> {
        auto const& range = ranges[i];
        auto frame = inflate_frame(body.substr(range.start, range.end - range.start), frame_size);
        if (!frame)
            return std::unexpected(frame.error());
        frames[i] = std::move(*frame);
        return {};
    });
    if (!done)
        return std::unexpected(done.error());
    return frames;
}

static std::expected<uint64_t, std::string> rawlen_header(RawBodyRequest const& request)
{
    auto value = request.header("rawlen");
    if (!value || !is_visible_ascii(*value))
        return std::unexpected("missing rawlen header");
    auto number = parse_u64(*value);
    if (!number)
        return std::unexpected("missing rawlen header");
    return *number;
}

std::expected<void, std::string> video_write(VideoState& state, RawBodyRequest const& request, BodyKind kind)
{
    auto rawlen = rawlen_header(request);
    if (!rawlen)
        return std::unexpected(rawlen.error());
    auto lens = request.header("lens");
    if (!lens || !is_visible_ascii(*lens))
        return std::unexpected("missing lens header");
    if (kind != BodyKind::Raw)
        return std::unexpected("expected raw body");
    auto ranges = parse_lens(*lens, request.body.size());
    if (!ranges)
        return std::unexpected(ranges.error());
    uint64_t const count = ranges->size();
    if (count == 0 || *rawlen % count != 0)
        return std::unexpected("rawlen " + std::to_string(*rawlen) + " not divisible by " + std::to_string(count) + " frames");
    auto frames = inflate_frames_parallel(request.body, *ranges, *rawlen / count);
    if (!frames)
        return std::unexpected(frames.error());

    std::shared_ptr<EncoderInput> input;
    std::unique_ptr<EncoderInput::Turn> turn;
    {
        VideoLock lock(state);
        if (lock->poisoned)
            return std::unexpected(std::string(poisoned_lock_text));
        if (!lock->session)
            return std::unexpected(std::string(no_session_text));
        input = lock->session->input();
        turn = input->take_turn();
    }
    if (!turn->wait())
        return std::unexpected(std::string(no_session_text));
    for (auto const& frame : *frames) {
        if (frame.size == 0)
            continue;
        auto pages = frame.data.owns_pages() ? EncoderInput::Pages::Lent : EncoderInput::Pages::Copied;
        if (auto written = input->write(frame.bytes(), pages); !written)
            return std::unexpected(written.error());
    }
    return {};
}

std::expected<void, std::string> video_write_raw(VideoState& state, RawBodyRequest const& request, BodyKind kind)
{
    std::shared_ptr<EncoderInput> input;
    std::unique_ptr<EncoderInput::Turn> turn;
    {
        VideoLock lock(state);
        if (lock->poisoned)
            return std::unexpected(std::string(poisoned_lock_text));
        if (!lock->session)
            return std::unexpected(std::string(no_session_text));
        if (kind != BodyKind::Raw)
            return std::unexpected("expected raw body");
        input = lock->session->input();
        turn = input->take_turn();
    }
    if (!turn->wait())
        return std::unexpected(std::string(no_session_text));
    return input->write(request.body);
}

std::expected<void, std::string> video_write(VideoState& state, RawBodyRequest const& request)
{
    return video_write(state, request, BodyKind::Raw);
}

std::expected<void, std::string> video_write_raw(VideoState& state, RawBodyRequest const& request)
{
    return video_write_raw(state, request, BodyKind::Raw);
}

}
