/*
 * Turns command results into answers for the web view's custom-scheme requests. A resolver wraps
 * one Completion shared by all its copies, and whichever thread answers first posts a Finish
 * record to the default main context. There run_finish builds the response, and free_finish drops
 * the request reference. If every copy is dropped unanswered, the Completion's destructor posts an
 * error instead, so each request is finished on the main thread once. finish_request hands the
 * body to WebKit through a memory stream backed by GBytes.
 */
#include "shell/scheme_response.h"

#include <atomic>
#include <memory>

#include "shell/application.h"

namespace tl::shell {

namespace {

// Carries one answer across threads; request holds a reference of its own, which free_finish
// releases.
struct Finish {
    Application* app;
    WebKitURISchemeRequest* request; // owned reference
    CommandResult result;
};

// Returning G_SOURCE_REMOVE makes this run once, after which GLib calls free_finish on the same
// data.
gboolean run_finish(gpointer data)
{
    auto* finish = static_cast<Finish*>(data);
    // After the view is gone nobody waits for the answer; drop it quietly.
    if (finish->app->view())
        finish_request(finish->request, answer_of(std::move(finish->result)));
    return G_SOURCE_REMOVE;
}

void free_finish(gpointer data)
{
    auto* finish = static_cast<Finish*>(data);
    g_object_unref(finish->request);
    delete finish;
}

// A null context means the default main context. GLib runs the callback at once if the caller
// already owns that context, and otherwise queues it.
void post_finish(Application* app, WebKitURISchemeRequest* request, CommandResult result)
{
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_finish,
        new Finish { app, request, std::move(result) }, free_finish);
}

class Completion {
public:
    // The extra reference keeps the request alive until an answer arrives, whichever thread gives
    // it.
    Completion(Application& app, WebKitURISchemeRequest* request)
        : m_app(&app)
        , m_request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)))
    {
    }

    // m_request is still set only if answer never ran. An unanswered command therefore still
    // finishes its request, with answer_of turning the error into a 500.
    ~Completion()
    {
        if (m_request)
            post_finish(m_app, m_request, std::unexpected(std::string("the command ended without an answer")));
    }

    void answer(CommandResult result)
    {
        // exchange lets only the first call through, even when two threads answer at once; later
        // answers are dropped.
        if (m_answered.exchange(true))
            return;
        // Nulling m_request stops the destructor from posting a second answer; the reference moves
        // into the Finish.
        post_finish(m_app, std::exchange(m_request, nullptr), std::move(result));
    }

private:
    Application* m_app;
    WebKitURISchemeRequest* m_request;
    std::atomic<bool> m_answered { false };
};

void free_string(gpointer data)
{
    delete static_cast<std::string*>(data);
}

}

SchemeAnswer text_answer(int status, std::string message)
{
    return { status, "text/plain; charset=utf-8", std::move(message), {} };
}

SchemeAnswer answer_of(CommandResult result)
{
    if (!result)
        return text_answer(500, std::move(result.error()));
    // Any kind other than Bytes is sent as JSON.
    bool bytes = result->kind == CommandAnswer::Kind::Bytes;
    return { 200, bytes ? "application/octet-stream" : "application/json", std::move(result->body), {} };
}

void finish_request_with_stream(WebKitURISchemeRequest* request, int status, std::string const& content_type,
    GInputStream* stream, gint64 length, std::vector<std::pair<std::string, std::string>> const& headers)
{
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    if (!content_type.empty())
        webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Every response carries no-store, appended before the caller's own headers.
    soup_message_headers_append(soup_headers, "Cache-Control", "no-store");
    for (auto const& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

void finish_request(WebKitURISchemeRequest* request, SchemeAnswer answer)
{
    // The body moves to the heap so that GBytes can borrow its buffer without a copy; free_string
    // deletes it when the last reference goes.
    auto* body = new std::string(std::move(answer.body));
    gint64 length = static_cast<gint64>(body->size());
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), free_string, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, so ours can be released here; the response
    // likewise holds the stream.
    g_bytes_unref(bytes);
    finish_request_with_stream(request, answer.status, answer.content_type, stream, length, answer.headers);
    g_object_unref(stream);
}

Resolver make_request_resolver(Application& app, WebKitURISchemeRequest* request)
{
    auto completion = std::make_shared<Completion>(app, request);
    // Every copy of the resolver shares one Completion. The request finishes on the first answer,
    // or when the last copy is destroyed.
    return [completion](CommandResult result) { completion->answer(std::move(result)); };
}

}
