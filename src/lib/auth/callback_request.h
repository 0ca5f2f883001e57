#pragma once

#include <string>
#include <string_view>

namespace tl::auth {

// The page the browser shows once the callback has arrived.
inline constexpr std::string_view sign_in_page =
    "<!doctype html><meta charset=utf-8><title>Tessaloom</title>"
    "<body style=\"font:15px system-ui;background:#0a0b0d;color:#f3f5f8;display:grid;place-items:center;height:90vh\">"
    "<div style=\"text-align:center\">"
    "<h2>You're signed in</h2><p>Return to Tessaloom. You can close this tab.</p>"
    "</div>";

inline constexpr std::string_view bad_request_answer =
    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
inline constexpr std::string_view not_found_answer =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The 200 answer: head and page.
std::string signed_in_answer();

// The request line: the text up to the first LF, without it and one CR before
// it; the whole text when there is no LF. Invalid UTF-8 becomes U+FFFD.
std::string first_line(std::string_view received);

struct Verdict {
    enum class Kind { Matched, BadState, NotFound };
    Kind kind = Kind::NotFound;
    // On a match, everything after "/callback?" up to the first space, as sent.
    std::string query;
};

// Judges a request line against the state the listener waits for: a GET of
// "/callback?" whose query has a piece that is exactly "state=" + state,
// compared byte for byte without decoding.
Verdict judge(std::string_view request_line, std::string_view expected_state);

}
