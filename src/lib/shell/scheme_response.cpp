#include "shell/scheme_response.h"

#include <atomic>
#include <memory>

#include "shell/application.h"
#include "shell/fd_range_stream.h"

namespace tl::shell {

namespace {

struct Finish {
    Application* app;
    MainThreadAnswer target;
    CommandResult result;
};

gboolean run_finish(gpointer data)
{
    auto* finish = static_cast<Finish*>(data);
    // After the view is gone nobody waits for the answer; drop it quietly.
    if (finish->app->view())
        finish->target.deliver(std::move(finish->result));
    return G_SOURCE_REMOVE;
}

void free_finish(gpointer data)
{
    auto* finish = static_cast<Finish*>(data);
    if (finish->target.release)
        finish->target.release();
    delete finish;
}

void post_finish(Application* app, MainThreadAnswer target, CommandResult result)
{
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_finish,
        new Finish { app, std::move(target), std::move(result) }, free_finish);
}

class Completion {
public:
    Completion(Application& app, MainThreadAnswer target)
        : m_app(&app)
        , m_target(std::move(target))
    {
    }

    ~Completion()
    {
        if (m_target)
            post_finish(m_app, std::move(*m_target), std::unexpected(std::string("the command ended without an answer")));
    }

    void answer(CommandResult result)
    {
        if (m_answered.exchange(true))
            return;
        MainThreadAnswer target = std::move(*m_target);
        m_target.reset();
        post_finish(m_app, std::move(target), std::move(result));
    }

private:
    Application* m_app;
    std::optional<MainThreadAnswer> m_target;
    std::atomic<bool> m_answered { false };
};

}

SchemeAnswer text_answer(int status, std::string message)
{
    return { status, "text/plain; charset=utf-8", std::move(message), {} };
}

SchemeAnswer answer_of(CommandResult result)
{
    if (!result)
        return text_answer(500, std::move(result.error()));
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
    // The response's own headers replace what set_content_type gave it.
    if (!content_type.empty())
        soup_message_headers_replace(soup_headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(soup_headers, "Cache-Control", "no-store");
    for (auto const& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

void finish_request(WebKitURISchemeRequest* request, SchemeAnswer answer)
{
    gint64 length = static_cast<gint64>(answer.body.size());
    GInputStream* stream = string_stream_new(std::move(answer.body));
    finish_request_with_stream(request, answer.status, answer.content_type, stream, length, answer.headers);
    g_object_unref(stream);
}

Resolver make_main_thread_resolver(Application& app, MainThreadAnswer target)
{
    auto completion = std::make_shared<Completion>(app, std::move(target));
    return [completion](CommandResult result) { completion->answer(std::move(result)); };
}

Resolver make_request_resolver(Application& app, WebKitURISchemeRequest* request)
{
    g_object_ref(request);
    return make_main_thread_resolver(app,
        { [request](CommandResult result) { finish_request(request, answer_of(std::move(result))); },
            [request] { g_object_unref(request); } });
}

}
