#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace tl {

struct HttpSettings {
    std::chrono::milliseconds total_timeout { 15'000 };
    std::chrono::milliseconds connect_timeout { 10'000 };
    long max_redirects = 10;
    // A body past this fails the request: a tile, a geocoder answer or the
    // key probe is a few kilobytes, and nothing else may fill memory.
    size_t max_body_bytes = 16 * 1024 * 1024;
};

struct HttpResponse {
    uint16_t status = 0;
    std::string body;
};

// "Tessaloom (desktop overlay designer; tessaloom.app)", on every request.
extern char const* const http_user_agent;

// One client: fixed headers, time-outs and redirect rule, the environment's
// proxy, TLS verified, and one pool of connections (with DNS answers and TLS
// sessions) shared by every request. Safe from any number of threads.
//
// A request blocks its thread until the whole body is in. Callers run it on
// the runtime's blocking pool, never on a worker: the page keeps at most six
// tile requests in flight and one geocoder request, so the pool holds a few
// threads, and a server that never answers ties up none of the workers.
class HttpClient {
public:
    explicit HttpClient(HttpSettings = {});
    ~HttpClient();
    HttpClient(HttpClient const&) = delete;
    HttpClient& operator=(HttpClient const&) = delete;

    // A plain GET. Any status is an answer; a transport failure is the
    // client's own text; a body above the limit is "response body too large".
    std::expected<HttpResponse, std::string> get(std::string const& url) const;

    HttpSettings const& settings() const { return m_settings; }

private:
    struct Shared;
    HttpSettings m_settings;
    std::unique_ptr<Shared> m_shared;
};

// The process's client, built by the first call; concurrent first calls wait
// for that one construction.
HttpClient const& http_client();

// A GET through the process's client.
std::expected<HttpResponse, std::string> http_get_bytes(std::string const& url);

}
