#pragma once

#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "dispatch/command.h"

namespace tl::shell {

class Application;

struct SchemeAnswer {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

SchemeAnswer text_answer(int status, std::string message);

// Success: 200 with JSON or raw bytes; failure: 500 whose body is the bare
// message.
SchemeAnswer answer_of(CommandResult);

// Answers the request with an in-memory body. Main thread.
void finish_request(WebKitURISchemeRequest*, SchemeAnswer);

// Answers with a stream of `length` bytes. Main thread.
void finish_request_with_stream(WebKitURISchemeRequest*, int status, std::string const& content_type,
    GInputStream* stream, gint64 length, std::vector<std::pair<std::string, std::string>> const& headers);

// A resolver for the request that may be called from any thread, once: the
// answer is carried to the main thread and finishes the request there, unless
// the page's web view has gone meanwhile. A resolver dropped without an
// answer still finishes the request, with an error.
Resolver make_request_resolver(Application&, WebKitURISchemeRequest*);

}
