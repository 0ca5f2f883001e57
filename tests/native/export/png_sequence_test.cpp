/*
 * Tests write_frames_rgba, which takes a raw body of deflated RGBA frames plus dir, prefix, start,
 * count, width, height, pad and lens headers and writes one PNG per frame. Results are checked
 * independently of the encoder: pixels through the ffmpeg command line and chunk CRCs through
 * zlib. The cases cover file naming, the exact error text for each bad header, and that a failing
 * batch leaves existing files alone.
 */
#include "export_test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace tl;
using namespace tl::testing;

namespace {

std::string gradient(uint32_t width, uint32_t height, int seed)
{
    // Each channel wraps modulo 256 through the char cast, and seed shifts red and blue so frames
    // of equal size still differ.
    std::string rgba(size_t(width) * height * 4, '\0');
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            size_t at = (size_t(y) * width + x) * 4;
            rgba[at] = char(x * 3 + seed);
            rgba[at + 1] = char(y * 5);
            rgba[at + 2] = char((x ^ y) + seed * 7);
            rgba[at + 3] = char((x + y) % 256);
        }
    }
    return rgba;
}

using Headers = std::vector<std::pair<std::string, std::string>>;

Headers headers(std::string dir, std::string prefix, uint64_t start, uint64_t count, uint32_t w, uint32_t h, uint64_t pad, std::string lens)
{
    // Numbers travel as decimal strings, as they would in a real request.
    return { { "dir", dir }, { "prefix", prefix }, { "start", std::to_string(start) }, { "count", std::to_string(count) },
        { "width", std::to_string(w) }, { "height", std::to_string(h) }, { "pad", std::to_string(pad) }, { "lens", lens } };
}

// Every chunk's CRC, checked with zlib's CRC rather than the encoder's.
bool chunk_crcs_hold(std::string const& png)
{
    // Big-endian 32-bit read at byte offset at.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) | (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // Chunks start after the 8-byte signature; each is length, type, data and CRC, and the CRC
    // covers type plus data, hence 4 + length bytes from at + 4.
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = be32(at);
        if (at + 12 + length > png.size())
            return false;
        auto crc = ::crc32(0, reinterpret_cast<Bytef const*>(png.data() + at + 4), 4 + length);
        if (crc != be32(at + 8 + length))
            return false;
        at += 12 + length;
    }
    // Leftover bytes too short for a chunk also fail, because the walk must land exactly on the
    // file size.
    return at == png.size();
}

// Decoded by ffmpeg, not by our own code.
std::string decode_png(std::string const& path)
{
    // Output is raw RGBA on stdout so it compares byte for byte with the source frame; a decode
    // error gives a short or empty string.
    return shell_output("ffmpeg -v error -i " + shell_quoted(path) + " -f rawvideo -pix_fmt rgba - 2>/dev/null");
}

}

TEST(PngSequence, writes_numbered_rgba_files_that_decode_to_the_frames)
{
    TempDir dir;
    std::vector<std::string> frames { gradient(37, 23, 1), gradient(37, 23, 2), gradient(37, 23, 3) };
    auto batch = make_batch(frames);
    // Two missing levels, so the call has to create parent folders.
    auto folder = dir / "new/nested";
    ASSERT_TRUE(write_frames_rgba(raw_request(batch.body, headers(folder, "shot_", 1, 3, 37, 23, 5, batch.lens))));
    for (int i = 0; i < 3; ++i) {
        // Start 1 with pad 5 gives 00001 to 00003; the literal "0000" only fits while i + 1 is a
        // single digit.
        auto path = folder + "/shot_0000" + std::to_string(i + 1) + ".png";
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_TRUE(decode_png(path) == frames[i]) << path;
        auto png = read_file(path);
        // Signature, IHDR 8-bit RGBA, and only IHDR, IDAT and IEND.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        // IHDR data starts at byte 16 and width and height take 8 bytes, so byte 24 is bit depth
        // and 25 is colour type 6, RGBA; IHDR with its CRC ends at 32, putting the next chunk's
        // type at 37.
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 6);
        EXPECT_EQ(png.substr(37, 4), "IDAT");
        // An empty IEND chunk: zero length, type, then its fixed CRC.
        EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
        EXPECT_TRUE(chunk_crcs_hold(png)) << path;
    }
}

TEST(PngSequence, names_follow_prefix_start_and_pad)
{
    TempDir dir;
    auto one = make_batch({ gradient(2, 2, 0) });
    // Pad never truncates (120 with pad 2 stays 120) and 0 or 1 leaves the number alone; the
    // prefix is percent-decoded with '+' read as a space, so %C3%A9 becomes two raw UTF-8 bytes.
    struct Case {
        std::string prefix;
        uint64_t start;
        uint64_t pad;
        std::string name;
    } const cases[] = {
        { "", 120, 2, "120.png" },
        { "p", 7, 0, "p7.png" },
        { "..a", 3, 3, "..a003.png" },
        { "caf%C3%A9+run ", 1, 1, "caf\xc3\xa9 run 1.png" },
    };
    for (auto const& c : cases) {
        // Every case writes one 2x2 frame, count 1, into the same directory.
        ASSERT_TRUE(write_frames_rgba(raw_request(one.body, headers(dir.path(), c.prefix, c.start, 1, 2, 2, c.pad, one.lens)))) << c.name;
        EXPECT_TRUE(fs::exists(dir.path() / c.name)) << c.name;
    }
}

TEST(PngSequence, refuses_bad_requests_in_order_before_writing)
{
    TempDir dir;
    auto folder = dir / "out";
    auto two = make_batch({ gradient(2, 2, 0), gradient(2, 2, 1) });
    auto base = headers(folder, "f", 1, 2, 2, 2, 5, two.lens);
    // with copies base and replaces one header's value; without copies it minus one header,
    // keeping the rest in order.
    auto with = [&](std::string name, std::string value) {
        Headers h = base;
        for (auto& [key, v] : h)
            if (key == name)
                v = value;
        return h;
    };
    auto without = [&](std::string name) {
        Headers h;
        for (auto const& entry : base)
            if (entry.first != name)
                h.push_back(entry);
        return h;
    };
    // Each case breaks a single header. A raw non-ASCII dir fails string conversion, while a
    // percent-encoded %FF decodes to an invalid UTF-8 byte. Prefixes with a slash, an encoded
    // backslash or a colon, or equal to . or .., are refused. A leading sign is an invalid digit,
    // so counts and sizes are unsigned.
    struct Case {
        Headers headers;
        std::string message;
    } const cases[] = {
        { without("dir"), "missing dir header" },
        { with("dir", "caf\xc3\xa9"), "failed to convert header to a str" },
        { with("dir", "%FF"), "invalid utf-8 sequence of 1 bytes from index 0" },
        { without("prefix"), "missing prefix header" },
        { with("prefix", "a/b"), "invalid frame prefix" },
        { with("prefix", "a%5Cb"), "invalid frame prefix" },
        { with("prefix", "a:b"), "invalid frame prefix" },
        { with("prefix", "."), "invalid frame prefix" },
        { with("prefix", ".."), "invalid frame prefix" },
        { with("start", ""), "cannot parse integer from empty string" },
        { with("count", "+"), "invalid digit found in string" },
        { with("width", "-2"), "invalid digit found in string" },
        { with("height", "18446744073709551616"), "number too large to fit in target type" },
        { without("pad"), "missing pad header" },
        { without("lens"), "missing lens header" },
        { with("width", "0"), "zero frame size" },
        { with("lens", "1,x"), "bad lens header" },
        { with("count", "3"), "lens count 2 != 3" },
    };
    for (auto const& c : cases) {
        auto result = write_frames_rgba(raw_request(two.body, c.headers));
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(result.error(), c.message);
    }
    Headers zero_and_bad_lens = with("width", "0");
    for (auto& [key, v] : zero_and_bad_lens)
        if (key == "lens")
            v = "nope";
    // Width 0 and an unparsable lens together still report zero frame size, so the size check
    // comes before the lens parse.
    EXPECT_EQ(write_frames_rgba(raw_request(two.body, zero_and_bad_lens)).error(), "zero frame size");
    // With a JSON body kind the otherwise valid request is refused with its own message.
    EXPECT_EQ(write_frames_rgba(raw_request(two.body, base), BodyKind::Json).error(), "expected raw body");
    // None of the refused calls may create the output folder.
    EXPECT_FALSE(fs::exists(folder));

    std::ofstream(dir / "plain") << "x";
    // A regular file in the path makes folder creation fail, and the system's error text is passed
    // back unchanged.
    EXPECT_EQ(write_frames_rgba(raw_request(two.body, with("dir", dir / "plain/sub"))).error(), "Not a directory (os error 20)");
}

TEST(PngSequence, a_corrupt_frame_fails_the_batch_and_keeps_other_files)
{
    TempDir dir;
    // A file numbered beyond this batch must survive the failure, so the writer does not clear the
    // folder first.
    std::ofstream(dir / "f00009.png") << "older, longer sequence";
    auto good = deflate_raw(gradient(4, 4, 0));
    // The second frame is two bytes that lens declares as length 2 and that must fail to inflate.
    std::string body = good + "\xff\xff";
    auto lens = std::to_string(good.size()) + ",2";
    auto result = write_frames_rgba(raw_request(body, headers(dir.path(), "f", 1, 2, 4, 4, 5, lens)));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "corrupt deflate stream");
    EXPECT_EQ(read_file(dir / "f00009.png"), "older, longer sequence");
    EXPECT_FALSE(fs::exists(dir / "f00002.png"));
}
