/*
 * Tests the MP4 container layer. read_moov scans a file's top-level boxes for moov,
 * parse_box_header decodes one header against a buffer and limit, and find_child_box searches
 * sibling boxes; the tests also pin the error texts parse_gpmf reports for broken or empty
 * containers. Files are built from raw headers with arbitrary size fields, so each size rule,
 * overflow and truncation is hit directly. Each file is then written to a TempDir and opened as an
 * InputFile.
 */
#include "mp4_builder.h"
#include "parse/gpmf/mp4_container.h"
#include "parse/readers.h"

#include <gtest/gtest.h>

#include <variant>

using namespace tl;
using namespace tl::test;

namespace {

// A well-formed box of 8 + content_bytes bytes, with all content zeros.
std::string box(char const* type, size_t content_bytes)
{
    BoxWriter w;
    auto b = w.begin(type);
    w.zeros(content_bytes);
    w.end(b);
    return w.take();
}

// Only a header, carrying whatever size field is given and an optional 64-bit size, so tests can
// write sizes that disagree with the bytes that follow.
std::string header(uint32_t size32, char const* type, std::optional<uint64_t> large = {})
{
    BoxWriter w;
    w.u32(size32), w.raw(std::string(type, 4));
    if (large)
        w.u64(*large);
    return w.take();
}

Bytes bytes_of(std::string const& s) { return { reinterpret_cast<uint8_t const*>(s.data()), s.size() }; }

// Expected read_moov outcomes: success with no moov, failure with a given text, or success with
// the moov bytes found at offset and length in the test file.
struct Absent { };
struct IoError {
    std::string text;
};
struct MoovAt {
    size_t offset;
    size_t length;
};
using Outcome = std::variant<Absent, IoError, MoovAt>;

}

TEST(Mp4Container, read_moov_scans_the_top_level_by_its_rules)
{
    std::string const ftyp = box("ftyp", 12);
    std::string const moov = box("moov", 40);
    struct Case {
        char const* name;
        std::string file;
        Outcome expected;
    };
    // ftyp is 20 bytes, so offsets start there: a 3-byte free box adds 11 (moov at 31), and a
    // 16-byte 64-bit mdat header plus 5 bytes adds 21 (moov at 41). A size-0 mdat swallows the
    // rest of the file, so the moov after it is never seen. A size-0 or oversized moov is cut at
    // the file's end, giving 8 + 6 = 14 and 8 + 4 = 12 bytes. A size below its header, or a skip
    // that overflows, ends the scan with no moov rather than an error; only a cut 64-bit size
    // field is an I/O error.
    Case const cases[] = {
        { "moov after other boxes", ftyp + box("free", 3) + moov, MoovAt { 20 + 11, moov.size() } },
        { "moov after a 64-bit mdat", ftyp + header(1, "mdat", 16 + 5) + "12345" + moov, MoovAt { 20 + 21, moov.size() } },
        { "only the first moov", ftyp + moov + box("moov", 4), MoovAt { 20, moov.size() } },
        { "size 0 runs to the end of the file", ftyp + header(0, "mdat") + moov, Absent {} },
        { "moov of size 0 is read to the end", ftyp + header(0, "moov") + "abcdef", MoovAt { 20, 14 } },
        { "moov larger than the file is read to its end", ftyp + header(4096, "moov") + "abcd", MoovAt { 20, 12 } },
        { "64-bit size below 16", ftyp + header(1, "mdat", 15) + moov, Absent {} },
        { "32-bit size below 8", ftyp + header(7, "mdat") + moov, Absent {} },
        { "skip past the largest offset", ftyp + header(1, "mdat", UINT64_MAX - 8) + moov, Absent {} },
        { "no moov", ftyp + box("mdat", 100), Absent {} },
        { "too short for a header", std::string("moov"), Absent {} },
        { "empty file", std::string(), Absent {} },
        { "64-bit size cut by the end of the file", ftyp + header(1, "mdat").substr(0, 12), IoError { UNEXPECTED_EOF_TEXT } },
    };
    TempDir dir;
    for (auto const& c : cases) {
        auto file = InputFile::open(dir.file("clip.mp4", c.file));
        ASSERT_TRUE(file.has_value());
        auto result = read_moov(*file);
        // An expected I/O error needs a failed result with exactly that text.
        if (auto* error = std::get_if<IoError>(&c.expected)) {
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_EQ(result.error(), error->text) << c.name;
            continue;
        }
        ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
        if (auto* at = std::get_if<MoovAt>(&c.expected)) {
            ASSERT_TRUE(result->has_value()) << c.name;
            // The returned moov must equal the expected span of the file byte for byte, header
            // included.
            std::string const got(reinterpret_cast<char const*>((*result)->data()), (*result)->size());
            EXPECT_EQ(got, c.file.substr(at->offset, at->length)) << c.name;
        } else {
            EXPECT_FALSE(result->has_value()) << c.name;
        }
    }
}

TEST(Mp4Container, moov_is_read_up_to_its_cap)
{
    TempDir dir;
    // The file holds only a moov header whose size equals the file length, padded with zeros by
    // resize_file. At exactly MAX_MOOV_BYTES the moov is returned whole; one byte more gives no
    // moov but still no error.
    for (uint64_t size : { MAX_MOOV_BYTES, MAX_MOOV_BYTES + 1 }) {
        auto path = dir.file("cap.mp4", header(uint32_t(size), "moov"));
        std::filesystem::resize_file(path, size);
        auto file = InputFile::open(path);
        auto result = read_moov(*file);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->has_value(), size == MAX_MOOV_BYTES) << size;
        if (*result)
            EXPECT_EQ((*result)->size(), MAX_MOOV_BYTES);
    }
}

TEST(Mp4Container, parse_box_header_cases)
{
    struct Case {
        char const* name;
        std::string buffer;
        uint64_t position;
        uint64_t limit;
        std::optional<Mp4Box> expected;
    };
    // two is a 12-byte box abcd followed by an 8-byte empty box efgh, 20 bytes in all. Mp4Box
    // values are listed as content offset, end offset and type.
    std::string const two = box("abcd", 4) + box("efgh", 0);
    // The limit only has to hold the header, so with limit 8 abcd still ends at 12, while the end
    // is checked against the buffer. Size 0 ends at the buffer's end, 11. Position 13 leaves 7
    // bytes, too few for a header. A 64-bit size of UINT64_MAX overflows the end.
    Case const cases[] = {
        { "plain box", two, 0, 20, Mp4Box { 8, 12, fourcc("abcd") } },
        { "second box", two, 12, 20, Mp4Box { 20, 20, fourcc("efgh") } },
        { "limit bounds only the header", two, 0, 8, Mp4Box { 8, 12, fourcc("abcd") } },
        { "header past the limit", two, 0, 7, std::nullopt },
        { "header past the buffer", two, 13, 100, std::nullopt },
        { "size 0 runs to the buffer's end", header(0, "moov") + "xyz", 0, 11, Mp4Box { 8, 11, fourcc("moov") } },
        { "64-bit size", header(1, "mdat", 20) + "abcd", 0, 20, Mp4Box { 16, 20, fourcc("mdat") } },
        { "64-bit size field cut", header(1, "mdat").substr(0, 12), 0, 12, std::nullopt },
        { "64-bit size below its header", header(1, "mdat", 15) + "abcd", 0, 20, std::nullopt },
        { "end past the buffer", header(9, "free"), 0, 8, std::nullopt },
        { "size below its header", header(7, "free") + "abcd", 0, 12, std::nullopt },
        { "end overflows", header(1, "mdat", UINT64_MAX), 0, 16, std::nullopt },
    };
    for (auto const& c : cases) {
        auto got = parse_box_header(bytes_of(c.buffer), c.position, c.limit);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->content, c.expected->content) << c.name;
            EXPECT_EQ(got->end, c.expected->end) << c.name;
            EXPECT_EQ(got->type, c.expected->type) << c.name;
        }
    }
}

TEST(Mp4Container, find_child_box_takes_the_first_match_and_stops_at_a_bad_header)
{
    // free is 10 bytes and the first stco 9, so that stco's content starts at 10 + 8 = 18. The
    // second stco is never reached.
    std::string const children = box("free", 2) + box("stco", 1) + box("stco", 5);
    auto const buffer = bytes_of(children);
    auto found = find_child_box(buffer, 0, buffer.size(), fourcc("stco"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->content, 10u + 8u);

    // A size of 3 is below a header's 8 bytes, so the search stops there instead of skipping ahead
    // to the stco after it.
    std::string const broken = box("free", 2) + header(3, "junk") + box("stco", 1);
    EXPECT_FALSE(find_child_box(bytes_of(broken), 0, broken.size(), fourcc("stco")).has_value());
}

TEST(Mp4Container, reader_failures_carry_their_texts)
{
    TempDir dir;
    auto parse = [&](std::string const& bytes) {
        auto file = InputFile::open(dir.file("clip.mov", bytes));
        return parse_gpmf(*file, "clip");
    };
    struct Case {
        char const* name;
        std::string file;
        std::string text;
    };
    std::string const ftyp = box("ftyp", 12);
    // A moov whose only child header declares 5 bytes, too small for any box.
    BoxWriter broken_child;
    auto moov = broken_child.begin("moov");
    broken_child.raw(header(5, "trak"));
    broken_child.end(moov);
    // The first three files give no usable moov or children, and all get the same container
    // message. A track with an avc1 entry is not a gpmd track. A gpmd payload of 16 zero bytes
    // yields a track with no streams. A file of 10 bytes ends inside the 64-bit size field and
    // surfaces as an I/O error.
    Case const cases[] = {
        { "no moov", ftyp + box("mdat", 10), "failed to parse gpmf: not a readable MP4/MOV container" },
        { "moov past the end", ftyp + header(64, "moov") + "abcdefgh", "failed to parse gpmf: not a readable MP4/MOV container" },
        { "moov child with a bad header", ftyp + broken_child.bytes(), "failed to parse gpmf: not a readable MP4/MOV container" },
        { "no gpmd track", ftyp + make_moov({ TrakLayout { .format = "avc1", .sizes = { 4 }, .chunks = { 0 }, .stsc = { { 1, 1 } } } }),
            "no telemetry found: no GoPro gpmd track in container" },
        { "payloads without streams", ftyp + make_moov({ payload_trak({ std::string(16, '\0') }, 0, 1000) }),
            "no telemetry found: gpmd track present but contained no GPS/ACCL/GYRO streams" },
        { "cut 64-bit size", header(1, "mdat").substr(0, 10), "io error: failed to fill whole buffer" },
    };
    for (auto const& c : cases) {
        auto result = parse(c.file);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error().display(), c.text) << c.name;
    }
}
