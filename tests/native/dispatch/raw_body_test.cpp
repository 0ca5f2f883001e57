/*
 * Tests the raw-body header helpers. url_decode_header percent-decodes a value and then requires
 * valid UTF-8. required_header fetches a header by name. number_header parses an unsigned decimal.
 * The outcome overloads render results as "=value" or "!error", and with_header builds a request
 * with an empty body and one header.
 */
#include "dispatch/raw_body.h"

#include <gtest/gtest.h>

using namespace tl;

namespace {

std::string outcome(std::expected<std::string, std::string> const& result)
{
    return result ? "=" + *result : "!" + result.error();
}

std::string outcome(std::expected<uint64_t, std::string> const& result)
{
    return result ? "=" + std::to_string(*result) : "!" + result.error();
}

RawBodyRequest with_header(std::string name, std::string value)
{
    return RawBodyRequest { "", { { std::move(name), std::move(value) } } };
}

}

TEST(UrlDecodeHeader, decodes_as_the_page_encodes)
{
    struct Case {
        std::string value;
        std::string expected;
    } cases[] = {
        { "C%3A%5CUsers%5Cme%5CMy%20Videos%5Cclip.mp4", "=C:\\Users\\me\\My Videos\\clip.mp4" },
        { "", "=" },
        { "a+b", "=a b" },
        { "a%2Bb", "=a+b" },
        { "100%", "=100%" },
        { "100%4", "=100%4" },
        { "%4", "=%4" },
        { "%41%4", "=A%4" },
        { "%zz", "!invalid digit found in string" },
        { "%4g", "!invalid digit found in string" },
        { "%-1", "!invalid digit found in string" },
        { "%+A", "=\n" },
        { "%FF", "!invalid utf-8 sequence of 1 bytes from index 0" },
        { "%C3", "!incomplete utf-8 byte sequence from index 0" },
        { "%C3%A9", "=\xC3\xA9" },
        { "ab%E2%82", "!incomplete utf-8 byte sequence from index 2" },
        { "x%E2%28%A1", "!invalid utf-8 sequence of 1 bytes from index 1" },
        { "%E2%82%28", "!invalid utf-8 sequence of 2 bytes from index 0" },
        { "%F0%9F%98%28", "!invalid utf-8 sequence of 3 bytes from index 0" },
        { "%ED%A0%80", "!invalid utf-8 sequence of 1 bytes from index 0" },
        { "%C0%80", "!invalid utf-8 sequence of 1 bytes from index 0" },
        { "%F0%9F%98%80", "=\xF0\x9F\x98\x80" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(outcome(url_decode_header(c.value)), c.expected) << c.value;
}

TEST(RequiredHeader, reports_missing_and_non_ascii_values)
{
    // A missing header, non-ASCII bytes or a newline are refused, but a tab passes. The value is
    // then url-decoded ("%20" becomes a space), and the name lookup ignores case.
    EXPECT_EQ(outcome(required_header(RawBodyRequest {}, "dir")), "!missing dir header");
    EXPECT_EQ(outcome(required_header(with_header("path", "caf\xC3\xA9"), "path")), "!failed to convert header to a str");
    EXPECT_EQ(outcome(required_header(with_header("path", "a\nb"), "path")), "!failed to convert header to a str");
    EXPECT_EQ(outcome(required_header(with_header("path", "a\tb%20c"), "path")), "=a\tb c");
    EXPECT_EQ(outcome(required_header(with_header("Path", "x"), "path")), "=x");
}

TEST(NumberHeader, reads_unsigned_decimals_with_the_integer_readers_messages)
{
    struct Case {
        std::string value;
        std::string expected;
    } cases[] = {
        { "12", "=12" },
        { "+12", "=12" },
        { "0", "=0" },
        { "18446744073709551615", "=18446744073709551615" },
        { "18446744073709551616", "!number too large to fit in target type" },
        { "99999999999999999999x", "!number too large to fit in target type" },
        { "12px", "!invalid digit found in string" },
        { "-1", "!invalid digit found in string" },
        { "-", "!invalid digit found in string" },
        { "+", "!invalid digit found in string" },
        { "++1", "!invalid digit found in string" },
        { " 1", "!invalid digit found in string" },
        { "", "!cannot parse integer from empty string" },
        { "%2B7", "=7" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(outcome(number_header(with_header("start", c.value), "start")), c.expected) << c.value;
    EXPECT_EQ(outcome(number_header(RawBodyRequest {}, "count")), "!missing count header");
}
