#include "base/os_error.h"
#include "dispatch/raw_body.h"
#include "export/export_commands.h"
#include "export/frame_transport.h"
#include "export/png_encode.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tl {

namespace {

bool valid_frame_prefix(std::string_view prefix)
{
    if (prefix == "." || prefix == "..")
        return false;
    return prefix.find_first_of("/\\<>:\"|?*") == std::string_view::npos;
}

std::string frame_file_name(std::string const& prefix, uint64_t number, uint64_t pad)
{
    std::string digits = std::to_string(number);
    if (digits.size() < pad)
        digits.insert(0, pad - digits.size(), '0');
    return prefix + digits + ".png";
}

std::expected<void, std::string> write_file(std::string const& path, std::vector<unsigned char> const& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::string text = n < 0 ? last_os_error_text() : "failed to write whole buffer";
            ::close(fd);
            return std::unexpected(text);
        }
        done += static_cast<size_t>(n);
    }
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
    if (kind != BodyKind::Raw)
        return std::unexpected("expected raw body");
    if (*pad > 65535)
        return std::unexpected("pad too large: at most 65535 digits");
    if (width == 0 || height == 0)
        return std::unexpected("zero frame size");
    uint64_t frame_size = 0;
    if (width > UINT32_MAX || height > UINT32_MAX || __builtin_mul_overflow(width * 4, height, &frame_size) || frame_size >= SIZE_MAX / 2)
        return std::unexpected("frame size too large");
    auto ranges = parse_lens(*lens, request.body.size());
    if (!ranges)
        return std::unexpected(ranges.error());
    if (ranges->size() != count)
        return std::unexpected("lens count " + std::to_string(ranges->size()) + " != " + std::to_string(count));
    if (!dir->empty()) {
        std::error_code error;
        std::filesystem::create_directories(*dir, error);
        if (error)
            return std::unexpected(os_error_text(error.value()));
    }
    std::filesystem::path const folder(*dir);

    return for_each_frame(ranges->size(), [&](size_t i) -> std::expected<void, std::string> {
        thread_local std::unique_ptr<unsigned char[]> pixels;
        thread_local uint64_t pixels_size = 0;
        if (pixels_size < frame_size + 1) {
            pixels.reset(new unsigned char[frame_size + 1]);
            pixels_size = frame_size + 1;
        }
        auto const& range = (*ranges)[i];
        if (auto ok = inflate_frame_into(std::string_view(request.body).substr(range.start, range.end - range.start), frame_size, pixels.get()); !ok)
            return ok;
        thread_local std::vector<unsigned char> png;
        if (auto ok = encode_png_rgba(pixels.get(), uint32_t(width), uint32_t(height), png); !ok)
            return ok;
        return write_file((folder / frame_file_name(*prefix, start + i, *pad)).string(), png);
    });
}

std::expected<void, std::string> write_frames_rgba(RawBodyRequest const& request)
{
    return write_frames_rgba(request, BodyKind::Raw);
}

}
