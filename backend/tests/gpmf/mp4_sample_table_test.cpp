/*
 * Tests find_gpmd_sample_table, which turns a moov's stsd, stts, stsz, stsc and chunk offset boxes
 * into one offset, size and duration per sample of the chosen gpmd track. Each case starts from
 * three_samples and changes one table, then builds the moov with make_moov and compares the
 * resulting entries. The result has two layers: an error when moov itself cannot be walked, and an
 * empty value when no gpmd track is complete.
 */
#include "mp4_builder.h"
#include "parse/gpmf/mp4_sample_table.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::test;

namespace {

struct Expected {
    uint64_t offset;
    uint32_t size;
    // Seconds when mdhd gives a timescale, raw ticks otherwise.
    double duration;
};

GpmdTableResult table_of(std::string const& moov)
{
    Bytes const buffer(reinterpret_cast<uint8_t const*>(moov.data()), moov.size());
    // moov starts at offset 0 of its own buffer, so the header parse spans the whole string.
    auto box = parse_box_header(buffer, 0, buffer.size());
    EXPECT_TRUE(box.has_value());
    return find_gpmd_sample_table(buffer, *box);
}

void expect_table(std::string const& moov, std::vector<Expected> const& expected, char const* name)
{
    auto result = table_of(moov);
    ASSERT_TRUE(result.has_value()) << name;
    ASSERT_TRUE(result->has_value()) << name;
    auto const& table = **result;
    ASSERT_EQ(table.size(), expected.size()) << name;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].offset, expected[i].offset) << name << " sample " << i;
        EXPECT_EQ(table[i].size, expected[i].size) << name << " sample " << i;
        EXPECT_DOUBLE_EQ(table[i].duration, expected[i].duration) << name << " sample " << i;
    }
}

// Three samples of 500 ticks (0.5 s at the default 1000 timescale), sized 10, 20 and 30. Chunk 1
// holds two samples and chunk 2 holds one, so offsets are 1000, 1000 + 10 = 1010 and 5000.
TrakLayout three_samples()
{
    TrakLayout layout;
    layout.stts = { { 3, 500 } };
    layout.sizes = { 10, 20, 30 };
    layout.chunks = { 1000, 5000 };
    layout.stsc = { { 1, 2 }, { 2, 1 } };
    return layout;
}

}

TEST(Mp4SampleTable, builds_offsets_sizes_and_durations_by_its_rules)
{
    struct Case {
        char const* name;
        TrakLayout layout;
        std::vector<Expected> expected;
    };
    auto with = [](auto change) {
        TrakLayout layout = three_samples();
        change(layout);
        return layout;
    };
    std::vector<Expected> const plain { { 1000, 10, 0.5 }, { 1010, 20, 0.5 }, { 5000, 30, 0.5 } };
    // With one sample per chunk, two chunks fit only two of the three samples: the second sample,
    // 20 bytes, moves to 5000 and the third is dropped. An empty first chunk puts all three
    // samples in chunk 2, at 5000, 5010 and 5030.
    Case const cases[] = {
        { "chunks of two and one", three_samples(), plain },
        { "first chunk 0 counts as 1", with([](TrakLayout& s) { s.stsc = { { 0, 2 }, { 2, 1 } }; }), plain },
        { "more samples than chunks hold", with([](TrakLayout& s) { s.stsc = { { 1, 1 } }; }), { { 1000, 10, 0.5 }, { 5000, 20, 0.5 } } },
        { "chunks without samples emit nothing", with([](TrakLayout& s) { s.stsc = { { 1, 0 }, { 2, 3 } }; }),
            { { 5000, 10, 0.5 }, { 5010, 20, 0.5 }, { 5030, 30, 0.5 } } },
        { "one size for all", with([](TrakLayout& s) { s.fixed_size = 7, s.stsz_count = 3; }), { { 1000, 7, 0.5 }, { 1007, 7, 0.5 }, { 5000, 7, 0.5 } } },
        { "mdhd version 1", with([](TrakLayout& s) { s.mdhd_version = 1, s.timescale = 250; }), { { 1000, 10, 2 }, { 1010, 20, 2 }, { 5000, 30, 2 } } },
        { "no mdhd: raw deltas", with([](TrakLayout& s) { s.timescale.reset(); }), { { 1000, 10, 500 }, { 1010, 20, 500 }, { 5000, 30, 500 } } },
        { "timescale 0 divides by 1", with([](TrakLayout& s) { s.timescale = 0; }), { { 1000, 10, 500 }, { 1010, 20, 500 }, { 5000, 30, 500 } } },
        { "samples beyond stts last 0", with([](TrakLayout& s) { s.stts = { { 1, 100 }, { 1, 200 } }; }), { { 1000, 10, 0.1 }, { 1010, 20, 0.2 }, { 5000, 30, 0 } } },
        { "co64 wins over stco", with([](TrakLayout& s) { s.co64 = true, s.chunks = { 1ull << 33, 7 }, s.stco_too = { 1, 2 }; }),
            { { 1ull << 33, 10, 0.5 }, { (1ull << 33) + 10, 20, 0.5 }, { 7, 30, 0.5 } } },
        { "offset saturates", with([](TrakLayout& s) { s.co64 = true, s.chunks = { UINT64_MAX - 15, 7 }; }),
            { { UINT64_MAX - 15, 10, 0.5 }, { UINT64_MAX - 5, 20, 0.5 }, { 7, 30, 0.5 } } },
    };
    // A version 1 mdhd with timescale 250 makes 500 ticks last 2 s. Samples past the stts entries
    // last 0. co64 is used even with an stco written before it. Offsets within a chunk add sizes:
    // UINT64_MAX - 15 + 10 = UINT64_MAX - 5.
    for (auto const& c : cases)
        expect_table(make_moov({ c.layout }), c.expected, c.name);
}

TEST(Mp4SampleTable, takes_the_first_complete_gpmd_track)
{
    // The avc1 track is skipped, and the first gpmd track wins over a later, longer one.
    TrakLayout video = three_samples();
    video.format = "avc1";
    TrakLayout first = three_samples();
    first.sizes = { 1, 2, 3 };
    TrakLayout longer = three_samples();
    longer.stts = { { 4, 1000 } };
    longer.sizes = { 4, 4, 4, 4 };
    longer.stsc = { { 1, 4 } };
    // Declaring 1000 sizes while writing 3 makes the stsz table run past the buffer. That track is
    // skipped and the next gpmd track is used: four 1 s samples in one chunk at 1000.
    TrakLayout truncated = three_samples();
    truncated.stsz_count = 1000; // per-sample sizes run past the buffer

    expect_table(make_moov({ video, first, longer }), { { 1000, 1, 0.5 }, { 1001, 2, 0.5 }, { 5000, 3, 0.5 } }, "first of two");
    expect_table(make_moov({ truncated, longer }), { { 1000, 4, 1 }, { 1004, 4, 1 }, { 1008, 4, 1 }, { 1012, 4, 1 } }, "truncated stsz dropped");

    // When no gpmd track is usable the call still succeeds, holding no table.
    auto none = table_of(make_moov({ video, truncated }));
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
}

TEST(Mp4SampleTable, only_a_bad_direct_child_of_moov_makes_it_unreadable)
{
    std::string moov = make_moov({ three_samples() });
    // A direct child after the accepted track whose size runs past the buffer.
    BoxWriter tail;
    tail.u32(4096), tail.raw("free");
    std::string bad = moov + tail.bytes();
    uint32_t const size = uint32_t(bad.size());
    // Rewrites moov's 32-bit size, big-endian, to include the appended free header, so the bad box
    // becomes a direct child.
    for (int i = 0; i < 4; ++i)
        bad[i] = char(size >> (24 - 8 * i));
    EXPECT_FALSE(table_of(bad).has_value());

    // Inside the track a broken box only drops the track.
    std::string deep = make_moov({ three_samples() });
    size_t const stsd = deep.find("stsd");
    // Sets stsd's size field, the 4 bytes before its type, to 3, below the 8-byte header minimum.
    deep[stsd - 1] = 3;
    deep[stsd - 2] = deep[stsd - 3] = deep[stsd - 4] = 0;
    auto result = table_of(deep);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
}

TEST(Mp4SampleTable, counts_are_limited_by_the_buffer)
{
    TrakLayout layout = three_samples();
    layout.fixed_size = 1;
    layout.stsz_count = 0xFFFFFFFF;
    layout.stsc = { { 1, 0xFFFFFFFF } };
    std::string moov = make_moov({ layout });
    // stco's count field sits 8 bytes after its type, past the version and flags.
    size_t const stco = moov.find("stco");
    for (int i = 0; i < 4; ++i)
        moov[stco + 8 + i] = char(0xFF); // chunk count far beyond the box
    auto result = table_of(moov);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    // The sample count comes out as moov.size() / 4, nothing near the declared counts of about
    // 2^32.
    EXPECT_EQ((*result)->size(), moov.size() / 4);
}
