/*
 * Shared helpers for the export tests: a temporary directory that deletes itself, a scoped
 * TESSALOOM_FFMPEG setting, shell-script and file helpers, and builders for the raw-body and
 * video_begin requests the export commands take. make_batch deflates each RGBA frame and joins the
 * compressed sizes into the comma-separated lens header, so a body and its lens must come from the
 * same call. recording_ffmpeg and recorded_args work as a pair: the script writes one argv line
 * per argument into the directory and the reader splits them back out. shell_output and
 * shell_quoted build and run /bin/sh command lines with single-quoted paths.
 */
#pragma once

#include "dispatch/command.h"
#include "export/export_commands.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libdeflate.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tl::testing {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "tl-export-XXXXXX").string();
        // mkdtemp rewrites the trailing six X characters in place with a unique suffix, which is
        // why the pattern must live in a writable string whose data() is passed.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        // The error_code overload keeps remove_all from throwing inside a destructor; a failed
        // cleanup is dropped.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    fs::path const& path() const { return m_path; }
    // Returns a plain string path, e.g. dir / "argv" gives the directory path plus "/argv"; the
    // name may contain slashes, as in "new/nested".
    std::string operator/(std::string const& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Points TESSALOOM_FFMPEG somewhere for one test.
class FfmpegOverride {
public:
    explicit FfmpegOverride(std::string const& program)
    {
        // Keeps the previous value so the destructor restores it; a variable that was unset before
        // is unset again rather than left empty.
        if (char const* old = std::getenv("TESSALOOM_FFMPEG"))
            m_old = old;
        ::setenv("TESSALOOM_FFMPEG", program.c_str(), 1);
    }
    ~FfmpegOverride()
    {
        if (m_old)
            ::setenv("TESSALOOM_FFMPEG", m_old->c_str(), 1);
        else
            ::unsetenv("TESSALOOM_FFMPEG");
    }

private:
    std::optional<std::string> m_old;
};

inline std::string write_script(fs::path const& path, std::string const& body)
{
    // The temporary ofstream is flushed and closed at the end of this statement, before
    // permissions change and before anything runs the script.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return path.string();
}

inline std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fake ffmpeg that records each argument on a line of its own, then copies
// its input to `input`.
inline std::string recording_ffmpeg(TempDir const& dir)
{
    return write_script(dir.path() / "fake-ffmpeg",
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (dir / "argv") + "'\n"
        "cat > '" + (dir / "input") + "'\n");
}

// A missing argv file reads as an empty string and so yields no arguments.
inline std::vector<std::string> recorded_args(TempDir const& dir)
{
    std::vector<std::string> args;
    std::istringstream in(read_file(dir.path() / "argv"));
    for (std::string line; std::getline(in, line);)
        args.push_back(line);
    return args;
}

inline std::string deflate_raw(std::string const& bytes, int level = 6)
{
    // Raw deflate with no zlib or gzip wrapper; the buffer is first sized to the worst-case bound,
    // then shrunk to the bytes actually written.
    auto* c = libdeflate_alloc_compressor(level);
    std::string out(libdeflate_deflate_compress_bound(c, bytes.size()), '\0');
    out.resize(libdeflate_deflate_compress(c, bytes.data(), bytes.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// A video_write/write_frames_rgba body and its "lens" header.
struct Batch {
    std::string body;
    std::string lens;
};

inline Batch make_batch(std::vector<std::string> const& frames)
{
    // For two frames that compress to 90 and 60 bytes, body is those 150 bytes back to back and
    // lens is "90,60"; an empty frame list gives an empty body and lens.
    Batch batch;
    for (auto const& frame : frames) {
        auto packed = deflate_raw(frame);
        if (!batch.lens.empty())
            batch.lens += ",";
        batch.lens += std::to_string(packed.size());
        batch.body += packed;
    }
    return batch;
}

inline RawBodyRequest raw_request(std::string body, std::vector<std::pair<std::string, std::string>> headers)
{
    RawBodyRequest request;
    request.body = std::move(body);
    request.headers = std::move(headers);
    return request;
}

// Output of a shell command line (test side only).
inline std::string shell_output(std::string const& command)
{
    std::string out;
    // Reads stdout only, in 4 KiB pieces until EOF; stderr is captured only if the command
    // redirects it, and a failed popen yields an empty string.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

inline std::string shell_quoted(std::string const& path)
{
    // Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's turns into
    // 'it'\''s'.
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}


// A video_begin request with the fields every export needs.
inline VideoBeginArgs begin_request(uint32_t width, uint32_t height, double fps, std::string format, std::string out)
{
    // Only these five fields are set; tests set gpu, source, sourceIn, burnContainer or encoded on
    // the returned value afterwards.
    VideoBeginArgs args;
    args.width = width;
    args.height = height;
    args.fps = fps;
    args.outPath = std::move(out);
    args.format = std::move(format);
    return args;
}

}
