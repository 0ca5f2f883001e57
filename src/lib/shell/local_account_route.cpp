/*
 * Hands a scheme request for the built-in account service to a worker thread and finishes it on
 * the main thread. The HTTP method, path, body and Authorization header are copied into a
 * ServiceRequest. A detached thread asks the account service for the answer, fills a shared
 * SchemeAnswer and signals success through a main-thread resolver. That resolver's callback
 * finishes the WebKit request, and its release callback drops the extra reference taken here.
 */
#include "shell/local_account_route.h"

#include <memory>
#include <thread>

#include "account/local_account_service.h"
#include "shell/application.h"
#include "shell/scheme_response.h"

namespace tl::shell {

void serve_local_account(Application& app, account::LocalAccountStore& store, WebKitURISchemeRequest* request,
    std::string path, std::vector<std::pair<std::string, std::string>> const& headers, std::string body)
{
    account::ServiceRequest service_request;
    char const* method = webkit_uri_scheme_request_get_http_method(request);
    // A request that reports no method is treated as a GET.
    service_request.method = method ? method : "GET";
    service_request.path = std::move(path);
    service_request.body = std::move(body);
    // Header names are compared without regard to ASCII case; if several Authorization headers
    // arrive, the last one wins.
    for (auto const& [name, value] : headers) {
        if (g_ascii_strcasecmp(name.c_str(), "authorization") == 0)
            service_request.authorization = value;
    }
    // Shared because the worker fills it and the main-thread callback later reads it; on success
    // it is passed on as filled, and on failure answer_of builds the reply from the error instead.
    auto answer = std::make_shared<SchemeAnswer>();
    // The extra reference keeps the request alive while the worker runs; only the resolver's
    // release callback drops it.
    g_object_ref(request);
    Resolver resolve = make_main_thread_resolver(app,
        { [request, answer](CommandResult result) {
             finish_request(request, result ? std::move(*answer) : answer_of(std::move(result)));
         },
            [request] { g_object_unref(request); } });
    // The store is captured by reference, so it must outlive the detached thread.
    std::thread([&store, service_request = std::move(service_request), answer, resolve = std::move(resolve)] {
        account::ServiceAnswer served = account::answer_local_request(store, service_request);
        answer->status = served.status;
        answer->content_type = served.body.empty() ? "" : "application/json";
        answer->body = std::move(served.body);
        answer->headers = std::move(served.headers);
        answer->headers.emplace_back("Access-Control-Expose-Headers", "set-auth-token");
        resolve(CommandAnswer {});
    }).detach();
}

}
