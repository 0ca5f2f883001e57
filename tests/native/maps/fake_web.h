/*
 * Runs one accept thread plus one thread per connection. Each connection thread reads HTTP request
 * heads, records them under m_mutex, asks the handler for a reply and writes it, then loops for
 * further requests on the same connection. stop shuts down the listener and every open connection
 * so that blocked accept and recv calls return, then joins all the threads. Its work runs once,
 * from the destructor if not called earlier. The handler is called on connection threads, possibly
 * several at once.
 */
#pragma once

// A loopback web server for the map tests: answers from a handler, records
// every request with its headers, and can stay silent.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tl::testing {

struct FakeRequest {
    std::string target; // path and query
    std::map<std::string, std::string> headers; // names lower-cased
};

struct FakeReply {
    int status = 200;
    std::string body;
    bool silent = false; // accept, read, never answer
};

class FakeWeb {
public:
    using Handler = std::function<FakeReply(FakeRequest const&)>;

    explicit FakeWeb(Handler handler)
        : m_handler(std::move(handler))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        // sin_port is left at 0, so the system picks a free port, which getsockname reads back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The acceptor starts last, after m_port is set and the socket is listening.
        m_acceptor = std::thread([this] { accept_loop(); });
    }

    ~FakeWeb() { stop(); }

    // Closes the listener and every connection; later requests find nobody.
    void stop()
    {
        // exchange lets only the first call do the work, so a later call, such as the
        // destructor's, returns at once.
        if (m_stopped.exchange(true))
            return;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        {
            // Shutting down the connection sockets wakes serve threads blocked in recv, silent
            // replies included, so the joins below can finish.
            std::lock_guard lock(m_mutex);
            for (int fd : m_connections)
                ::shutdown(fd, SHUT_RDWR);
        }
        // The acceptor is joined before m_threads is walked, so no thread is added while that loop
        // runs.
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (auto& thread : m_threads)
            thread.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    uint16_t port() const { return m_port; }

    std::vector<FakeRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    size_t request_count() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }
    // Connections accepted so far: requests over one kept-alive connection count once.
    size_t connection_count() const { return m_accepted.load(); }

private:
    void accept_loop()
    {
        for (;;) {
            // accept4 fails once the listener is shut down, which ends the loop.
            int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // The count is taken before the stop check, so a connection accepted while stopping
            // still counts.
            ++m_accepted;
            std::lock_guard lock(m_mutex);
            // This check runs under the lock that stop takes for its shutdowns, so a socket
            // accepted after stop began is closed here instead of being missed.
            if (m_stopped) {
                ::close(fd);
                return;
            }
            m_connections.push_back(fd);
            m_threads.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        std::string buffer;
        char chunk[4096];
        for (;;) {
            size_t end;
            // Reads until a full head, ended by a blank line, is in the buffer; any bytes past the
            // head stay there for the next round.
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
                if (got <= 0)
                    return finish(fd);
                buffer.append(chunk, size_t(got));
            }
            FakeRequest request = parse(buffer.substr(0, end));
            // Drops the head and its four-byte terminator, keeping any bytes already read of a
            // following request.
            buffer.erase(0, end + 4);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            // The handler runs outside the lock, so a slow handler does not block requests() or
            // request_count().
            FakeReply reply = m_handler(request);
            if (reply.silent) {
                // A silent reply reads and discards until the client closes or stop shuts the
                // socket, so the client waits without an answer.
                while (::recv(fd, chunk, sizeof chunk, 0) > 0) { }
                return finish(fd);
            }
            // Content-Length lets the client find the end of the body and reuse the connection for
            // further requests.
            std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Fake\r\nContent-Length: "
                + std::to_string(reply.body.size()) + "\r\nContent-Type: application/octet-stream\r\n\r\n";
            std::string out = head + reply.body;
            size_t sent = 0;
            // send may write only part of the data, so the loop continues from sent until
            // everything is out.
            while (sent < out.size()) {
                ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return finish(fd);
                sent += size_t(n);
            }
        }
    }

    void finish(int fd)
    {
        std::lock_guard lock(m_mutex);
        // The descriptor is removed and closed under the lock, so stop never shuts down a
        // descriptor number that was already closed here.
        std::erase(m_connections, fd);
        ::close(fd);
    }

    // The head arrives without its final blank line. The target is the text between the first two
    // spaces of the request line; for example, "GET /a?b HTTP/1.1" gives "/a?b".
    static FakeRequest parse(std::string const& head)
    {
        FakeRequest request;
        size_t line_end = head.find("\r\n");
        std::string first = head.substr(0, line_end);
        size_t a = first.find(' ');
        size_t b = first.find(' ', a + 1);
        request.target = first.substr(a + 1, b - a - 1);
        size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
        while (at < head.size()) {
            size_t next = head.find("\r\n", at);
            if (next == std::string::npos)
                next = head.size();
            std::string line = head.substr(at, next - at);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& c : name)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                // Leading spaces after the colon are dropped, and a later header with the same
                // lower-cased name overwrites an earlier one.
                size_t value = line.find_first_not_of(' ', colon + 1);
                request.headers[name] = value == std::string::npos ? "" : line.substr(value);
            }
            // Skips the CRLF; on the last line next is head.size(), so at moves past the end and
            // the loop stops.
            at = next + 2;
        }
        return request;
    }

    Handler m_handler;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopped { false };
    std::atomic<size_t> m_accepted { 0 };
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::vector<int> m_connections;
    std::vector<FakeRequest> m_requests;
};

// Bytes that pass as a PNG or a JPEG tile.
inline std::string png_bytes(std::string const& tail)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + tail;
}
inline std::string jpeg_bytes(std::string const& tail)
{
    return std::string("\xFF\xD8\xFF\xE0", 4) + tail;
}

}
