/*
 * Table test for parse_byte_range over a Range header and a resource size. A single "bytes=" range
 * gives Partial with inclusive first and last, clamped to the size. A start at or past the end, an
 * empty suffix or an empty resource gives Unsatisfiable. Reversed, multiple, non-byte, unparsable
 * or overflowing headers fall back to Whole.
 */
#include <gtest/gtest.h>

#include "shell/byte_range.h"

using namespace tl::shell;

TEST(ByteRange, reads_single_ranges_and_ignores_the_rest)
{
    struct Case {
        char const* header;
        uint64_t size;
        RangeKind kind;
        uint64_t first, last;
    } const cases[] = {
        { "bytes=0-99", 1000, RangeKind::Partial, 0, 99 },
        { "bytes=10-", 1000, RangeKind::Partial, 10, 999 },
        { "bytes=-5", 1000, RangeKind::Partial, 995, 999 },
        { "bytes=-5000", 1000, RangeKind::Partial, 0, 999 },
        { "bytes=900-5000", 1000, RangeKind::Partial, 900, 999 },
        { "bytes= 3 - 4 ", 1000, RangeKind::Partial, 3, 4 },
        { "bytes=1000-", 1000, RangeKind::Unsatisfiable, 0, 0 },
        { "bytes=-0", 1000, RangeKind::Unsatisfiable, 0, 0 },
        { "bytes=0-", 0, RangeKind::Unsatisfiable, 0, 0 },
        { "bytes=5-4", 1000, RangeKind::Whole, 0, 0 },
        { "bytes=0-1,5-6", 1000, RangeKind::Whole, 0, 0 },
        { "items=0-1", 1000, RangeKind::Whole, 0, 0 },
        { "bytes=a-b", 1000, RangeKind::Whole, 0, 0 },
        { "bytes=-", 1000, RangeKind::Whole, 0, 0 },
        { "bytes=99999999999999999999-", 1000, RangeKind::Whole, 0, 0 },
    };
    // For example, "bytes=-5" on 1000 bytes is the last five, 995 to 999, and "bytes=-5000" clamps
    // to 0 to 999.
    for (auto const& c : cases) {
        RangeRequest request = parse_byte_range(std::string_view(c.header), c.size);
        EXPECT_EQ(request.kind, c.kind) << c.header;
        if (c.kind == RangeKind::Partial) {
            EXPECT_EQ(request.range.first, c.first) << c.header;
            EXPECT_EQ(request.range.last, c.last) << c.header;
        }
    }
    // No header at all means the whole resource.
    EXPECT_EQ(parse_byte_range(std::nullopt, 10).kind, RangeKind::Whole);
}
