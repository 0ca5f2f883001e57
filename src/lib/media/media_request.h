#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/unique_fd.h"

namespace tl::media {

struct RequestHead {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    bool keep_alive = true;

    std::optional<std::string_view> header(std::string_view name) const;
};

// Reads the request line and headers of one HTTP/1.x request (the text up
// to and without the blank line). Nothing for malformed input.
std::optional<RequestHead> parse_request_head(std::string_view head);

struct Answer {
    int status = 500;
    std::string head; // status line and headers, ending in the blank line
    UniqueFd file;    // the body's file, when there is a body
    uint64_t offset = 0;
    uint64_t length = 0;
};

// Decides one request: only GET and HEAD, only targets "/TOKEN/ABSOLUTE-PATH"
// with the right token, only regular files of a media type.
Answer answer_request(RequestHead const&, std::string_view token, std::string_view app_origin);

// Compares without leaking where the texts differ through timing.
bool constant_time_equal(std::string_view a, std::string_view b);

std::string percent_encode_path(std::string_view path);

}
