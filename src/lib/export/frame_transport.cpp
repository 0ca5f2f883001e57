/*
 * Receives batches of frames for the running export and hands them to the encoder's input. A
 * request carries DEFLATE-compressed frames laid end to end, with their compressed lengths in a
 * "lens" header and the total decoded size in "rawlen". parse_lens splits the body, and the frames
 * are inflated in parallel on the work pool into buffers from the session's FramePool. The writing
 * is queued behind earlier batches through the input's turn. PooledFrames returns each buffer to
 * the pool with the pipe position it was spliced up to; video_write_raw instead writes an
 * uncompressed body as it stands.
 */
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
#include <tbb/partitioner.h>
#include <thread>
#include <zlib.h>

namespace tl {

std::expected<std::vector<FrameRange>, std::string> parse_lens(std::string_view lens, uint64_t body_length)
{
    // Each comma-separated piece is one frame's compressed length, laid back to back: lens "3,5"
    // over an 8-byte body gives [0,3) and [3,8).
    std::vector<FrameRange> ranges;
    uint64_t end = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = lens.find(',', start);
        auto piece = lens.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto length = parse_u64(piece);
        if (!length)
            return std::unexpected("bad lens header");
        // end never passes body_length, so the subtraction cannot wrap, and a length too big for
        // what is left is refused before end + length could overflow.
        if (*length > body_length - end)
            return std::unexpected("lens overrun body");
        ranges.push_back({ end, end + *length });
        end += *length;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // The lengths must cover the body exactly; trailing bytes are an error too.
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
    // There is one decompressor per thread, freed when the thread ends, so parallel frames never
    // share one.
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
    // A window-bits value of -15 selects a raw DEFLATE stream with no zlib header, the same format
    // libdeflate decodes below.
    if (inflateInit2(&stream, -15) != Z_OK)
        return std::unexpected("corrupt deflate stream");
    auto const* next_in = reinterpret_cast<unsigned char const*>(compressed.data());
    uint64_t in_left = compressed.size();
    uint64_t produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (stream.avail_in == 0 && in_left > 0) {
            stream.next_in = const_cast<unsigned char*>(next_in);
            // avail_in and avail_out are uInt, so input and output are fed in pieces of at most 1
            // GiB.
            stream.avail_in = static_cast<uInt>(std::min<uint64_t>(in_left, 1u << 30));
            next_in += stream.avail_in;
            in_left -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            // Output stops at `limit`. inflate_frame_into passes frame_size + 1, so reaching the
            // limit shows that the stream is longer than a frame.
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
        // A buffer error with the output full only means more room is needed; the next round
        // either refills the output or stops at the limit.
        if (rc == Z_BUF_ERROR && stream.avail_out == 0)
            rc = Z_OK;
    }
    inflateEnd(&stream);
    // Z_STREAM_END and an early end of input both fall through and return what was produced; only
    // these codes count as corrupt.
    if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
        return std::unexpected("corrupt deflate stream");
    return produced;
}

}

std::expected<void, std::string> inflate_frame_into(std::string_view compressed, uint64_t frame_size, unsigned char* out)
{
    size_t produced = 0;
    size_t consumed = 0;
    // Room for one byte past the frame lets an overlong stream show up as produced == frame_size +
    // 1, rather than pass as an exact fit.
    auto rc = libdeflate_deflate_decompress_ex(thread_decompressor(), compressed.data(), compressed.size(), out, frame_size + 1, &consumed, &produced);
    if (rc == LIBDEFLATE_SUCCESS) {
        if (produced != frame_size)
            return std::unexpected(size_mismatch(produced, frame_size));
        return {};
    }
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
        return std::unexpected(size_mismatch(frame_size + 1, frame_size));
    // Any other failure, corrupt or truncated, is decoded again with zlib, so that a stream which
    // merely ends early reports how many bytes it did produce.
    auto streamed = inflate_streaming(compressed, frame_size + 1, out);
    if (!streamed)
        return std::unexpected(streamed.error());
    if (*streamed != frame_size)
        return std::unexpected(size_mismatch(*streamed, frame_size));
    return {};
}

namespace {

std::expected<FrameBuffer, std::string> frame_buffer(uint64_t frame_size, FramePool* pool, uint64_t consumed)
{
    auto refused = [&] { return std::unexpected("not enough memory for a frame of " + std::to_string(frame_size) + " bytes"); };
    // Refusing this range keeps frame_size + 1 and the huge-page rounding from overflowing size_t.
    if (frame_size >= SIZE_MAX / 2)
        return refused();
    try {
        // The extra byte is the room inflate_frame_into needs to notice an overlong stream;
        // Frame::size stays frame_size.
        return pool ? pool->take(frame_size + 1, consumed) : FrameBuffer(frame_size + 1);
    } catch (std::bad_alloc const&) {
        return refused();
    }
}

std::expected<Frame, std::string> inflate_frame_from(std::string_view compressed, uint64_t frame_size, FramePool* pool, uint64_t consumed)
{
    auto buffer = frame_buffer(frame_size, pool, consumed);
    if (!buffer)
        return std::unexpected(buffer.error());
    Frame frame { std::move(*buffer), frame_size };
    if (auto ok = inflate_frame_into(compressed, frame_size, frame.data.data()); !ok) {
        // The buffer never reached a pipe, so it goes back with mark 0 and can be reused at once.
        if (pool)
            pool->give_back(std::move(frame.data), 0);
        return std::unexpected(ok.error());
    }
    return frame;
}

}

std::expected<Frame, std::string> inflate_frame(std::string_view compressed, uint64_t frame_size)
{
    return inflate_frame_from(compressed, frame_size, nullptr, 0);
}

std::expected<void, std::string> for_each_frame(size_t count, std::function<std::expected<void, std::string>(size_t)> const& work, size_t threads)
{
    std::atomic<bool> failed = false;
    std::mutex first_mutex;
    std::optional<std::string> first;
    // Pieces of at most `grain` frames: no more than `threads` of them.
    size_t const grain = threads ? std::max<size_t>(1, (count + threads - 1) / threads) : 1;
    work_pool().execute([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain), [&](tbb::blocked_range<size_t> const& part) {
            for (size_t i = part.begin(); i != part.end(); ++i) {
                // Relaxed order is enough: the flag only lets other pieces stop early, and the
                // message itself is guarded by first_mutex.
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
        }, tbb::simple_partitioner());
    });
    // execute returns only after parallel_for has finished, so no thread is still writing `first`
    // when it is read here.
    if (first)
        return std::unexpected(*first);
    return {};
}

namespace {

// ffmpeg encodes the previous batches while this one is decoded: leave its
// threads half of the machine.
size_t inflate_threads()
{
    // hardware_concurrency may report 0; the floor keeps at least two threads.
    return std::max(2u, std::thread::hardware_concurrency() / 2);
}

std::expected<std::vector<Frame>, std::string> inflate_batch(std::string_view body, std::vector<FrameRange> const& ranges, uint64_t frame_size, FramePool* pool, uint64_t consumed)
{
    // Slots of frames that failed or were skipped keep an empty buffer, which give_back ignores.
    std::vector<Frame> frames(ranges.size());
    auto done = for_each_frame(ranges.size(), [&](size_t i) -> std::expected<void, std::string> {
        auto const& range = ranges[i];
        auto frame = inflate_frame_from(body.substr(range.start, range.end - range.start), frame_size, pool, consumed);
        if (!frame)
            return std::unexpected(frame.error());
        frames[i] = std::move(*frame);
        return {};
    }, inflate_threads());
    if (!done) {
        // Buffers already filled in this batch go back with mark 0, as none of them reached the
        // pipe.
        if (pool)
            for (auto& frame : frames)
                pool->give_back(std::move(frame.data), 0);
        return std::unexpected(done.error());
    }
    return frames;
}

}

std::expected<std::vector<Frame>, std::string> inflate_frames_parallel(std::string_view body, std::vector<FrameRange> const& ranges, uint64_t frame_size)
{
    return inflate_batch(body, ranges, frame_size, nullptr, 0);
}

std::expected<std::vector<Frame>, std::string> inflate_frames_parallel(std::string_view body, std::vector<FrameRange> const& ranges, uint64_t frame_size, FramePool& pool, uint64_t consumed)
{
    return inflate_batch(body, ranges, frame_size, &pool, consumed);
}

static std::expected<uint64_t, std::string> rawlen_header(RawBodyRequest const& request)
{
    auto value = request.header("rawlen");
    // A missing, non-ASCII or unparsable value all give the same message.
    if (!value || !is_visible_ascii(*value))
        return std::unexpected("missing rawlen header");
    auto number = parse_u64(*value);
    if (!number)
        return std::unexpected("missing rawlen header");
    return *number;
}

namespace {

// The running session's input, looked at before decoding so that the batch
// lands in that session's buffers; the session is checked again before writing.
std::shared_ptr<EncoderInput> running_input(VideoState& state)
{
    VideoLock lock(state);
    // Null while no session runs or the state is poisoned. The batch is then decoded into fresh
    // buffers that are dropped after writing.
    if (lock->poisoned || !lock->session)
        return nullptr;
    return lock->session->input();
}

// Frames of one batch on their way back to the pool they were taken from.
class PooledFrames {
public:
    PooledFrames(std::shared_ptr<EncoderInput> owner, std::vector<Frame> frames)
        : m_owner(std::move(owner))
        , m_frames(std::move(frames))
        , m_marks(m_frames.size(), 0)
    {
    }
    PooledFrames(PooledFrames&&) = default;
    PooledFrames(PooledFrames const&) = delete;
    ~PooledFrames()
    {
        // A moved-from PooledFrames has a null owner and returns nothing; an unpooled batch simply
        // drops its buffers.
        if (!m_owner)
            return;
        // Marks stay 0 for buffers that were copied rather than lent, so the pool may hand those
        // out again straight away.
        for (size_t i = 0; i < m_frames.size(); ++i)
            m_owner->frame_pool().give_back(std::move(m_frames[i].data), m_marks[i]);
    }
    std::vector<Frame> const& frames() const { return m_frames; }
    // A pooled buffer may be lent to the pipe only of the session whose pool
    // keeps track of when the reader is done with it; an unpooled one is
    // dropped after the batch and may be lent to any.
    bool may_lend(size_t i, EncoderInput const& input) const
    {
        // Only mapped buffers can be lent, because heap blocks could be reused by the allocator
        // while the pipe still points into them.
        return m_frames[i].data.owns_pages() && (!m_owner || m_owner.get() == &input);
    }
    void lent(size_t i, uint64_t pipe_mark) { m_marks[i] = pipe_mark; }

private:
    std::shared_ptr<EncoderInput> m_owner;
    std::vector<Frame> m_frames;
    std::vector<uint64_t> m_marks;
};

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
    // Every frame has the same decoded size: rawlen 24,883,200 over 3 frames gives 8,294,400 bytes
    // each, while a rawlen of 10 over 3 frames is refused.
    if (count == 0 || *rawlen % count != 0)
        return std::unexpected("rawlen " + std::to_string(*rawlen) + " not divisible by " + std::to_string(count) + " frames");
    uint64_t const frame_size = *rawlen / count;
    // No lock is held while decoding, so the session may end or be replaced before the write; that
    // is checked again below.
    auto owner = running_input(state);
    auto inflated = owner ? inflate_frames_parallel(request.body, *ranges, frame_size, owner->frame_pool(), owner->consumed())
                          : inflate_frames_parallel(request.body, *ranges, frame_size);
    if (!inflated)
        return std::unexpected(inflated.error());
    PooledFrames batch(std::move(owner), std::move(*inflated));

    std::shared_ptr<EncoderInput> input;
    std::unique_ptr<EncoderInput::Turn> turn;
    {
        VideoLock lock(state);
        if (lock->poisoned)
            return std::unexpected(std::string(poisoned_lock_text));
        if (!lock->session)
            return std::unexpected(std::string(no_session_text));
        input = lock->session->input();
        // The turn is taken while the lock confirms that this is still the running session's
        // input.
        turn = input->take_turn();
    }
    auto& writer = *input;
    // Shared, as the writer's function must be copyable; only the writer uses it.
    auto pending = std::make_shared<PooledFrames>(std::move(batch));
    return writer.write_behind(std::move(input), std::move(turn), [&writer, pending]() -> std::expected<void, std::string> {
        auto& batch = *pending;
        auto const& frames = batch.frames();
        for (size_t i = 0; i < frames.size(); ++i) {
            // Zero-size frames arise only when rawlen is 0, and they are not written.
            if (frames[i].size == 0)
                continue;
            bool const lend = batch.may_lend(i, writer);
            // Lent pages are spliced into the pipe; all others are copied into it.
            auto written = writer.write(frames[i].bytes(), lend ? EncoderInput::Pages::Lent : EncoderInput::Pages::Copied);
            // The mark, writer.written() just after this frame, is recorded before the result is
            // checked. A lent buffer is therefore held back until the reader passes it, even when
            // the write failed.
            if (lend)
                batch.lent(i, writer.written());
            if (!written)
                return std::unexpected(written.error());
        }
        return {};
    });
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
        // Unlike video_write, this path needs no headers and checks the body kind only after the
        // session; the body goes to the encoder as it stands.
        if (kind != BodyKind::Raw)
            return std::unexpected("expected raw body");
        input = lock->session->input();
        turn = input->take_turn();
    }
    // Waits for earlier writes to finish; a false result is reported as no running session.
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
