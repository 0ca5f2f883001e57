/*
 * Wraps libcurl in a blocking GET client whose requests share connections, DNS answers and TLS
 * sessions through one CURLSH handle. The constructor runs curl's global init once per process,
 * then builds the share handle, guarded by one mutex per lock-data kind, and one fixed header
 * list. Each get makes a fresh easy handle, points it at those shared pieces, and collects the
 * body through take_body into a Transfer capped at max_body_bytes. scheme_allowed runs first and
 * also sets which protocols redirects may use. http_client builds one process-wide instance on
 * first use and never frees it.
 */
#include "net/http_client.h"

#include "net/service_hosts.h"

#include <curl/curl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tl {

char const* const http_user_agent = "Tessaloom (desktop overlay designer; tessaloom.app)";

namespace {

// Any failure to set up curl prints this one line and aborts.
[[noreturn]] void fatal_config()
{
    std::fprintf(stderr, "static client config\n");
    std::abort();
}

void global_init()
{
    // curl_global_init is not thread-safe, so call_once stops concurrent first clients from racing
    // it.
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            fatal_config();
    });
}

// One request's body. `limit` comes from the settings, and `too_large` records that take_body
// refused a chunk.
struct Transfer {
    std::string body;
    size_t limit = 0;
    bool too_large = false;
};

// curl's write callback. Returning fewer bytes than given makes curl stop with a write error. With
// a 16 MiB limit, a body 10 bytes short of it and a 100-byte chunk, the whole chunk is refused,
// not truncated.
size_t take_body(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->limit) {
        transfer->too_large = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Plain http is for loopback fakes only: false for an http URL to any other
// host. `plain_http` tells the caller which redirect protocols to allow, so an
// https request can never be redirected down to http.
bool scheme_allowed(std::string const& url, bool& plain_http)
{
    // A URL that curl_url cannot parse passes here, with true and plain_http false.
    plain_http = false;
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    bool ok = true;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        if (scheme && std::string_view(scheme) == "http") {
            plain_http = true;
            ok = host && is_loopback_host(host);
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return ok;
}

}

// CURL_LOCK_DATA_LAST sizes the array so each curl_lock_data value indexes its own mutex. The
// access kind is ignored, so every lock is exclusive.
struct HttpClient::Shared {
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    curl_slist* headers = nullptr;

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Shared*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Shared*>(user)->locks[data].unlock();
    }
};

// m_shared is on the heap, so the pointer given to curl as USERDATA stays valid for the share
// handle's life.
HttpClient::HttpClient(HttpSettings settings)
    : m_settings(settings)
    , m_shared(std::make_unique<Shared>())
{
    global_init();
    m_shared->share = curl_share_init();
    if (!m_shared->share)
        fatal_config();
    curl_share_setopt(m_shared->share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(m_shared->share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(m_shared->share, CURLSHOPT_USERDATA, m_shared.get());
    // Only these three kinds are shared, and failing to share any of them aborts.
    for (auto data : { CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION }) {
        if (curl_share_setopt(m_shared->share, CURLSHOPT_SHARE, data) != CURLSHE_OK)
            fatal_config();
    }
    // One list serves every request, so it must outlive all easy handles; only the destructor
    // frees it.
    m_shared->headers = curl_slist_append(nullptr, "Accept: */*");
    if (!m_shared->headers)
        fatal_config();
}

// Precondition: no get is running, since every easy handle points at this share handle and header
// list.
HttpClient::~HttpClient()
{
    curl_share_cleanup(m_shared->share);
    curl_slist_free_all(m_shared->headers);
}

std::expected<HttpResponse, std::string> HttpClient::get(std::string const& url) const
{
    bool plain_http = false;
    if (!scheme_allowed(url, plain_http))
        return std::unexpected(std::string("plain http is only allowed for 127.0.0.1, localhost and [::1]"));

    // Each call makes its own easy handle, so threads never share one; only the share handle is
    // common, guarded by Shared's locks.
    CURL* easy = curl_easy_init();
    if (!easy)
        return std::unexpected(std::string("out of memory"));
    Transfer transfer;
    transfer.limit = m_settings.max_body_bytes;
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, m_shared->share);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_shared->headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, http_user_agent);
    // Both times are in milliseconds; the total bounds the whole transfer.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(m_settings.total_timeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.connect_timeout.count()));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, m_settings.max_redirects);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https may only be redirected to https; only a loopback http start
    // may follow either scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, plain_http ? "http,https" : "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without NOSIGNAL, curl may use signals for timeouts, which multithreaded callers cannot
    // allow.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A server that announces a larger size is refused early; take_body covers bodies whose size
    // is not announced.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_settings.max_body_bytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &take_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);

    CURLcode code = curl_easy_perform(easy);
    long status = 0;
    // The status is read before cleanup; it stays 0 when no response arrived.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);

    // Checked first, because a refusal in take_body comes back as a write error that would
    // otherwise surface as curl's text.
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected(std::string("response body too large"));
    if (code != CURLE_OK) {
        // curl's detailed message is preferred over the generic text for the code, with trailing
        // line breaks stripped.
        std::string text = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return std::unexpected(std::move(text));
    }
    // Any status, 404 or 500 included, is a successful answer here.
    return HttpResponse { uint16_t(status), std::move(transfer.body) };
}

// The static local is initialized once, thread-safely, and never deleted.
HttpClient const& http_client()
{
    // Never destroyed: requests may still run on detached threads at exit.
    static HttpClient const* client = new HttpClient;
    return *client;
}

std::expected<HttpResponse, std::string> http_get_bytes(std::string const& url)
{
    return http_client().get(url);
}

}
