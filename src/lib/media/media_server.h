#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace tl::media {

// Serves the project's video files to the web view's media player, which
// refuses the app's own scheme. Loopback only, a port the system picks, and
// a per-process secret in every path: only the page that was told the base
// URL can fetch anything, and only regular media files at that.
class MediaServer {
public:
    // `app_origin` is the one origin answered with CORS headers.
    static std::expected<std::unique_ptr<MediaServer>, std::string> start(std::string app_origin);
    ~MediaServer();
    MediaServer(MediaServer const&) = delete;
    MediaServer& operator=(MediaServer const&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:PORT/TOKEN"; a file's URL is this + its
    // percent-encoded absolute path.
    std::string const& base_url() const { return m_base_url; }
    std::string url_for(std::string_view absolute_path) const;

    // Ends the acceptor and every open connection; idempotent.
    void stop();

private:
    MediaServer(int listen_fd, uint16_t port, std::string token, std::string app_origin);
    void accept_loop();
    void serve_connection(int fd);

    int m_listen_fd = -1;
    uint16_t m_port = 0;
    std::string m_token;
    std::string m_app_origin;
    std::string m_base_url;
    std::thread m_acceptor;
    std::atomic<bool> m_stopping { false };
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::set<int> m_connections;
};

}
