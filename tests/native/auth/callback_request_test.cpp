/*
 * Tests the pure request helpers used by the listener: the fixed answer texts, first_line, which
 * extracts the request line, and judge, which sorts a request line into a Verdict. The tables list
 * each input with its expected kind and query, and a failure prints the line.
 */
#include <gtest/gtest.h>

#include "auth/callback_request.h"

using namespace tl::auth;
using Kind = Verdict::Kind;

TEST(CallbackRequest, answers_are_the_fixed_texts)
{
    EXPECT_EQ(sign_in_page.size(), 283u);
    EXPECT_FALSE(sign_in_page.ends_with("\n"));
    EXPECT_TRUE(sign_in_page.starts_with("<!doctype html><meta charset=utf-8><title>Tessaloom</title><body style=\""));
    EXPECT_TRUE(sign_in_page.ends_with("<h2>You're signed in</h2><p>Return to Tessaloom. You can close this tab.</p></div>"));
    EXPECT_EQ(signed_in_answer(),
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 283\r\nConnection: close\r\n\r\n"
            + std::string(sign_in_page));
    EXPECT_EQ(bad_request_answer.size(), 66u);
    EXPECT_EQ(not_found_answer.size(), 64u);
}

TEST(CallbackRequest, takes_the_first_line_of_what_arrived)
{
    EXPECT_EQ(first_line("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), "GET / HTTP/1.1");
    EXPECT_EQ(first_line("GET / HTTP/1.1\nHost: x"), "GET / HTTP/1.1");
    EXPECT_EQ(first_line("GET /callback?state=a"), "GET /callback?state=a");
    // Only "\n" ends a line, with one "\r" before it removed; an earlier lone "\r" stays part of
    // the line.
    EXPECT_EQ(first_line("GET /a\r\r\n"), "GET /a\r");
    EXPECT_EQ(first_line(""), "");
    // Bytes that are not valid UTF-8 are replaced in the returned line instead of being kept.
    EXPECT_EQ(first_line("GET /callback?state=\xe2\x82 HTTP/1.1\r\n"), "GET /callback?state=\xEF\xBF\xBD HTTP/1.1");
}

TEST(CallbackRequest, only_a_get_of_the_callback_with_the_exact_state_matches)
{
    struct Case {
        char const* line;
        char const* state;
        Kind kind;
        // The query defaults to empty because only a Matched verdict carries one.
        char const* query = "";
    } const cases[] = {
        { "GET /callback?code=c1&state=s1 HTTP/1.1", "s1", Kind::Matched, "code=c1&state=s1" },
        { "GET /callback?state=s1&code=c1 HTTP/1.1", "s1", Kind::Matched, "state=s1&code=c1" },
        { "GET /callback?state=s1 HTTP/1.1", "s1", Kind::Matched, "state=s1" },
        { "GET /callback?code=a%2Fb&&state=s1", "s1", Kind::Matched, "code=a%2Fb&&state=s1" },
        { "GET /callback?state=x&state=s1 HTTP/1.1", "s1", Kind::Matched, "state=x&state=s1" },
        { "GET /callback?state= HTTP/1.1", "", Kind::Matched, "state=" },
        { "GET /callback?state=s1 HTTP/1.1", "", Kind::BadState },
        { "GET /callback?code=c1&state=s2 HTTP/1.1", "s1", Kind::BadState },
        { "GET /callback?code=c1&state=s1x HTTP/1.1", "s1", Kind::BadState },
        { "GET /callback?code=c1&state=s%31 HTTP/1.1", "s1", Kind::BadState },
        { "GET /callback?code=c1&xstate=s1 HTTP/1.1", "s1", Kind::BadState },
        { "GET /callback?STATE=s1 HTTP/1.1", "s1", Kind::BadState },
        { "GET /callback? HTTP/1.1", "s1", Kind::BadState },
        { "GET /callback?code=c1", "", Kind::BadState },
        { "GET /favicon.ico HTTP/1.1", "s1", Kind::NotFound },
        { "GET /callback HTTP/1.1", "s1", Kind::NotFound },
        { "GET /callbackx?state=s1 HTTP/1.1", "s1", Kind::NotFound },
        { "GET http://127.0.0.1/callback?state=s1 HTTP/1.1", "s1", Kind::NotFound },
        { "POST /callback?state=s1 HTTP/1.1", "s1", Kind::NotFound },
        { "get /callback?state=s1 HTTP/1.1", "s1", Kind::NotFound },
        { "GET  /callback?state=s1 HTTP/1.1", "s1", Kind::NotFound },
        { "GET", "s1", Kind::NotFound },
        { "", "", Kind::NotFound },
    };
    for (auto const& c : cases) {
        Verdict verdict = judge(c.line, c.state);
        EXPECT_EQ(verdict.kind, c.kind) << c.line;
        EXPECT_EQ(verdict.query, c.query) << c.line;
    }
}
