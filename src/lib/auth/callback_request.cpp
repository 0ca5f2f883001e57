/*
 * Parses the first line of a sign-in callback request and builds the HTTP answers for it.
 * first_line decodes the received bytes lossily and cuts them at the first LF. judge then checks
 * the method, the path prefix and an exact state piece of the query, and the listener picks its
 * answer from the verdict.
 */
#include "auth/callback_request.h"

#include "base/utf8.h"

namespace tl::auth {

namespace {

constexpr std::string_view callback_prefix = "/callback?";

bool has_piece(std::string_view query, std::string_view wanted)
{
    // Splits the query on '&' and compares each piece whole. So 'state=ab' or 'xstate=a' never
    // matches a wanted 'state=a'. For 'a=1&state=x' the pieces are 'a=1', then 'state=x'.
    for (size_t start = 0;;) {
        size_t amp = query.find('&', start);
        std::string_view piece = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (piece == wanted)
            return true;
        if (amp == std::string_view::npos)
            return false;
        start = amp + 1;
    }
}

}

std::string signed_in_answer()
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + std::to_string(sign_in_page.size()) + "\r\nConnection: close\r\n\r\n" + std::string(sign_in_page);
}

std::string first_line(std::string_view received)
{
    std::string text = utf8_lossy(received, Utf8Replacement::PerInvalidRun);
    size_t lf = text.find('\n');
    if (lf == std::string::npos)
        return text;
    text.resize(lf);
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

Verdict judge(std::string_view line, std::string_view expected_state)
{
    if (!line.starts_with("GET "))
        return {};
    std::string_view target = line.substr(4);
    target = target.substr(0, target.find(' '));
    if (!target.starts_with(callback_prefix))
        return {};
    std::string_view query = target.substr(callback_prefix.size());
    std::string wanted = "state=" + std::string(expected_state);
    if (!has_piece(query, wanted))
        return { Verdict::Kind::BadState, {} };
    return { Verdict::Kind::Matched, std::string(query) };
}

}
