/*
 * Tests the UTF-8 helpers on hand-made byte strings: utf8_lossy in both replacement modes,
 * is_valid_utf8, first_utf8_fault, and the sequence and invalid-run lengths.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

using namespace tl;

namespace {

constexpr char const* R = "\xEF\xBF\xBD";

// Joins the parts, writing the replacement bytes R wherever a part is exactly "R".
std::string with_r(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (auto part : parts)
        out += part == "R" ? std::string_view(R) : part;
    return out;
}

}

TEST(Utf8, replaces_per_byte_or_per_maximal_bad_run)
{
    struct Case {
        std::string text;
        std::string per_byte;
        std::string per_run;
    } const cases[] = {
        { "plain é ✓ 😀", "plain é ✓ 😀", "plain é ✓ 😀" },
        { "bad \xC3 end", with_r({ "bad ", "R", " end" }), with_r({ "bad ", "R", " end" }) },
        { "cut \xE2\x82", with_r({ "cut ", "R", "R" }), with_r({ "cut ", "R" }) },
        { "\xF0\x9F\x98(", with_r({ "R", "R", "R", "(" }), with_r({ "R", "(" }) },
        // A surrogate and an overlong form: their lead bytes begin no valid sequence.
        { "\xED\xA0\x80", with_r({ "R", "R", "R" }), with_r({ "R", "R", "R" }) },
        { "\xC0\xAF", with_r({ "R", "R" }), with_r({ "R", "R" }) },
        { "\xF4\x90\x80\x80", with_r({ "R", "R", "R", "R" }), with_r({ "R", "R", "R", "R" }) },
        { "Caf\xE9 \xFF", with_r({ "Caf", "R", " ", "R" }), with_r({ "Caf", "R", " ", "R" }) },
    };
    for (auto const& c : cases) {
        // Per-byte mode writes one R for each bad byte. Per-run mode writes one R for a whole
        // truncated sequence, so in the "cut" case two bytes become a single R.
        EXPECT_EQ(utf8_lossy(c.text, Utf8Replacement::PerByte), c.per_byte) << c.text;
        EXPECT_EQ(utf8_lossy(c.text, Utf8Replacement::PerInvalidRun), c.per_run) << c.text;
        // Text is valid exactly when per-run replacement leaves it unchanged; none of the cases
        // contains R itself.
        EXPECT_EQ(is_valid_utf8(c.text), c.text == c.per_run) << c.text;
    }
}

TEST(Utf8, reports_where_and_how_the_text_stops_being_utf8)
{
    struct Case {
        std::string text;
        size_t index;
        size_t length;
        bool cut_short;
    } const cases[] = {
        { "\xFF", 0, 1, false },
        { "ab\xE2\x82", 2, 2, true },
        { "x\xE2(\xA1", 1, 1, false },
        { "\xE2\x82(", 0, 2, false },
        { "\xF0\x9F\x98(", 0, 3, false },
        { "\xED\xA0\x80", 0, 1, false },
        { "ok \xC3", 3, 1, true },
    };
    for (auto const& c : cases) {
        // cut_short is true only when the text ends inside the sequence. The same two bytes
        // followed by "(" give length 2 but are not cut short.
        auto fault = first_utf8_fault(c.text);
        ASSERT_TRUE(fault) << c.text;
        EXPECT_EQ(fault->index, c.index) << c.text;
        EXPECT_EQ(fault->length, c.length) << c.text;
        EXPECT_EQ(fault->cut_short, c.cut_short) << c.text;
    }
    EXPECT_FALSE(first_utf8_fault("é\xF4\x8F\xBF\xBF"));
    EXPECT_EQ(utf8_sequence_length("\xE2\x82\xAC", 0), 3u);
    EXPECT_EQ(utf8_sequence_length("\xE2\x82", 0), 0u);
    // A truncated sequence has no sequence length of its own, but its invalid run covers both
    // bytes.
    EXPECT_EQ(utf8_invalid_run_length("\xE2\x82", 0), 2u);
}
