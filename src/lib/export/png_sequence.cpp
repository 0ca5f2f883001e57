/*
 * Handles one request whose raw body carries many compressed RGBA frames, and writes each frame as
 * a numbered PNG file in a folder. Headers give the folder, the file prefix, the first number, the
 * count, the frame size, the zero padding and the byte range (lens) of each frame in the body. All
 * of these are checked before any file is written. Frames are then inflated, encoded and written
 * through for_each_frame, and each pool thread reuses its own PngScratch.
 */
#include "base/os_error.h"
#include "dispatch/raw_body.h"
#include "export/export_commands.h"
#include "export/frame_transport.h"
#include "export/png_encode.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <tbb/enumerable_thread_specific.h>
#include <unistd.h>

namespace tl {

namespace {

bool valid_frame_prefix(std::string_view prefix)
{
    // The prefix is joined to the folder, so it may not be . or .. and may not contain separators
    // or characters that are invalid in Windows file names.
    if (prefix == "." || prefix == "..")
        return false;
    return prefix.find_first_of("/\\<>:\"|?*") == std::string_view::npos;
}

std::string frame_file_name(std::string const& prefix, uint64_t number, uint64_t pad)
{
    std::string digits = std::to_string(number);
    // Pads with zeros to pad digits: prefix "f", number 7 and pad 4 give "f0007.png". Longer
    // numbers are never cut.
    if (digits.size() < pad)
        digits.insert(0, pad - digits.size(), '0');
    return prefix + digits + ".png";
}

std::expected<void, std::string> write_file(std::string const& path, std::vector<std::string_view> const& pieces)
{
    // An existing file is truncated and overwritten; 0644 is applied before the umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    for (auto piece : pieces) {
        while (!piece.empty()) {
            ssize_t n = ::write(fd, piece.data(), piece.size());
            // Interrupted writes are retried, and partial writes move forward through the piece.
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
            if (n <= 0) {
                std::string text = n < 0 ? last_os_error_text() : "failed to write whole buffer";
                ::close(fd);
                return std::unexpected(text);
            }
            piece.remove_prefix(static_cast<size_t>(n));
        }
    }
    // Errors from close are reported too, since a delayed write failure can surface there.
    if (::close(fd) != 0)
        return std::unexpected(last_os_error_text());
    return {};
}

}

std::expected<void, std::string> write_frames_rgba(RawBodyRequest const& request, BodyKind kind)
{
    auto dir = required_header(request, "dir");
    if (!dir)
        return std::unexpected(dir.error());
    auto prefix = required_header(request, "prefix");
    if (!prefix)
        return std::unexpected(prefix.error());
    if (!valid_frame_prefix(*prefix))
        return std::unexpected("invalid frame prefix");
    uint64_t numbers[4];
    char const* names[4] = { "start", "count", "width", "height" };
    for (int i = 0; i < 4; ++i) {
        auto value = number_header(request, names[i]);
        if (!value)
            return std::unexpected(value.error());
        numbers[i] = *value;
    }
    auto [start, count, width, height] = numbers;
    auto pad = number_header(request, "pad");
    if (!pad)
        return std::unexpected(pad.error());
    auto lens = required_header(request, "lens");
    if (!lens)
        return std::unexpected(lens.error());
    // The body kind is checked only after every header has been read, so header errors are
    // reported first.
    if (kind != BodyKind::Raw)
        return std::unexpected("expected raw body");
    if (*pad > 65535)
        return std::unexpected("pad too large: at most 65535 digits");
    if (width == 0 || height == 0)
        return std::unexpected("zero frame size");
    uint64_t frame_size = 0;
    // width * 4 cannot wrap because width is at most UINT32_MAX. frame_size is the raw RGBA byte
    // count: 1920 x 1080 gives 8,294,400.
    if (width > UINT32_MAX || height > UINT32_MAX || __builtin_mul_overflow(width * 4, height, &frame_size) || frame_size >= SIZE_MAX / 2)
        return std::unexpected("frame size too large");
    auto ranges = parse_lens(*lens, request.body.size());
    if (!ranges)
        return std::unexpected(ranges.error());
    // The lens list must describe exactly count frames.
    if (ranges->size() != count)
        return std::unexpected("lens count " + std::to_string(ranges->size()) + " != " + std::to_string(count));
    // With an empty dir, nothing is created and folder / name is just the name, so files go to the
    // current directory.
    if (!dir->empty()) {
        std::error_code error;
        std::filesystem::create_directories(*dir, error);
        if (error)
            return std::unexpected(os_error_text(error.value()));
    }
    std::filesystem::path const folder(*dir);
    // Each pool thread reuses its buffers for the frames of this batch only.
    tbb::enumerable_thread_specific<PngScratch> scratch;

    // Frame i is written as number start + i.
    return for_each_frame(ranges->size(), [&](size_t i) -> std::expected<void, std::string> {
        auto& png = scratch.local();
        // This thread's pixel buffer grows to the largest frame it has seen and is not shrunk.
        reserve_frame(png.pixels, frame_size + 1);
        auto const& range = (*ranges)[i];
        if (auto ok = inflate_frame_into(std::string_view(request.body).substr(range.start, range.end - range.start), frame_size, png.pixels.data()); !ok)
            return ok;
        if (auto ok = encode_png_rgba(png.pixels.data(), uint32_t(width), uint32_t(height), png); !ok)
            return ok;
        // png.pieces point into png's own buffers, so the file is written before this thread
        // encodes another frame.
        return write_file((folder / frame_file_name(*prefix, start + i, *pad)).string(), png.pieces);
    });
}

std::expected<void, std::string> write_frames_rgba(RawBodyRequest const& request)
{
    // Treats the body as raw.
    return write_frames_rgba(request, BodyKind::Raw);
}

}
