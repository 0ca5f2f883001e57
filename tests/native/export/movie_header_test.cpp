/*
 * Checks that video_time_span reads an MP4 movie header and returns creation time and duration in
 * seconds, or an empty optional when a fact is missing. Files are built by hand: be writes
 * big-endian integers, box prefixes a four-byte size and a type, and mvhd uses 32-bit time fields
 * for version 0 and 64-bit ones for version 1. The second test puts a huge mdat, declared through
 * a 64-bit size, ahead of moov so the reader has to skip by the declared size.
 */
#include "export_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace tl;
using namespace tl::testing;

namespace {

std::string be(uint64_t value, int bytes)
{
    // Writes the low `bytes` bytes, most significant first: be(0x1234, 4) gives 00 00 12 34.
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(char((value >> (8 * i)) & 0xff));
    return out;
}

std::string box(std::string const& type, std::string const& payload)
{
    // The size counts the 8-byte header too: box("ftyp", "isom") is 12 bytes and carries size 12.
    return be(8 + payload.size(), 4) + type + payload;
}

std::string mvhd(uint8_t version, uint64_t creation, uint32_t timescale, uint64_t duration)
{
    std::string payload(1, char(version));
    payload += std::string(3, '\0');
    // Version 1 widens both time fields and the duration to 8 bytes; the timescale stays 4 bytes
    // in either layout.
    if (version == 1)
        payload += be(creation, 8) + be(0, 8) + be(timescale, 4) + be(duration, 8);
    else
        payload += be(creation, 4) + be(0, 4) + be(timescale, 4) + be(duration, 4);
    payload += std::string(80, '\0');
    return box("mvhd", payload);
}

}

TEST(MovieHeader, reads_both_versions_and_refuses_missing_facts)
{
    TempDir dir;
    // The stored creation time is the expected result plus 2082844800, and every valid case
    // expects 1700000000 back, so the reader subtracts that offset.
    uint64_t const created = 2082844800ull + 1700000000ull;
    // Duration is units over timescale: 12500/1000 = 12.5, 90000*40000/90000 = 40000, 300/600 =
    // 0.5. Version 2 is read with the version-0 layout; zero creation, zero timescale, no mvhd, or
    // an mvhd whose size 3 is below its own header all give nullopt.
    struct Case {
        std::string moov;
        std::optional<std::pair<double, double>> span;
    } const cases[] = {
        { box("moov", mvhd(0, created, 1000, 12500)), std::pair { 1700000000.0, 12.5 } },
        { box("moov", box("udta", "") + mvhd(1, created, 90000, 90000ull * 40000)), std::pair { 1700000000.0, 40000.0 } },
        { box("moov", mvhd(2, created, 600, 300)), std::pair { 1700000000.0, 0.5 } },
        { box("moov", mvhd(0, 0, 1000, 12500)), std::nullopt },
        { box("moov", mvhd(0, created, 0, 12500)), std::nullopt },
        { box("moov", box("trak", "")), std::nullopt },
        { box("moov", be(3, 4) + "mvhd"), std::nullopt },
    };
    int n = 0;
    for (auto const& c : cases) {
        auto path = dir / ("case" + std::to_string(n++) + ".mp4");
        std::ofstream(path, std::ios::binary) << box("ftyp", "isom") << c.moov;
        // value() requires the call itself to succeed; only the optional inside may be empty.
        EXPECT_EQ(video_time_span(path).value(), c.span) << path;
    }
}

TEST(MovieHeader, finds_the_movie_box_behind_a_huge_media_box_by_seeking)
{
    TempDir dir;
    auto path = dir / "big.mp4";
    uint64_t const mdat_size = 6ull << 30; // sparse: never read
    {
        std::ofstream out(path, std::ios::binary);
        // A size field of 1 means the real size follows as 64 bits, and that size covers the box
        // header as well as its data.
        out << box("ftyp", "isom") << be(1, 4) << "mdat" << be(mdat_size, 8);
    }
    uint64_t const head = 8 + 4;
    // Extending by truncate leaves a sparse hole, so the 6 GiB box costs no disk space and moov
    // begins exactly where mdat's declared size ends.
    ASSERT_EQ(::truncate(path.c_str(), off_t(head + mdat_size)), 0);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        // Creation 10 past the offset and 50 units at timescale 25 give the expected 10 and 2.0.
        out << box("moov", mvhd(0, 2082844800ull + 10, 25, 50));
    }
    auto span = video_time_span(path).value();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->first, 10.0);
    EXPECT_EQ(span->second, 2.0);
}
