#include "media/media_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/os_error.h"
#include "media/media_request.h"

namespace tl::media {

namespace {

// A head still without its blank line past this size ends the connection.
constexpr size_t max_head_bytes = 16 * 1024;
// A socket accepted while this many connections are open is closed at once.
constexpr size_t max_connections = 32;
// A connection that gets no bytes for this long is dropped, whether it is mid-head or between
// requests.
constexpr int idle_timeout_ms = 30'000;

// Sixteen bytes from getrandom become 32 lowercase hex digits, two per byte with the high nibble
// first, so byte 0xa7 gives "a7".
std::expected<std::string, std::string> random_token()
{
    unsigned char bytes[16];
    size_t filled = 0;
    // getrandom may fill fewer bytes than asked, so the loop continues from `filled`, and EINTR
    // simply retries.
    while (filled < sizeof bytes) {
        ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(last_os_error_text());
        }
        filled += size_t(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token.push_back(digits[b >> 4]);
        token.push_back(digits[b & 15]);
    }
    return token;
}

// MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE. A partial send drops the
// bytes already sent and loops, and any error other than EINTR gives false.
bool send_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(size_t(sent));
    }
    return true;
}

// sendfile advances `position` itself. Each call asks for at most 1 << 20 = 1048576 bytes, so a
// 2.5 MiB range takes at least three calls.
bool send_file_range(int socket, int file, uint64_t offset, uint64_t length)
{
    off_t position = off_t(offset);
    while (length > 0) {
        size_t chunk = length > (1u << 20) ? (1u << 20) : size_t(length);
        ssize_t sent = ::sendfile(socket, file, &position, chunk);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The caller then closes the connection rather than leave the response short.
        if (sent == 0)
            return false; // the file shrank under us
        length -= uint64_t(sent);
    }
    return true;
}

}

std::expected<std::unique_ptr<MediaServer>, std::string> MediaServer::start(std::string app_origin)
{
    auto token = random_token();
    if (!token)
        return std::unexpected(token.error());
    // SOCK_CLOEXEC keeps the listener out of child processes.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(last_os_error_text());
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then reads the chosen port back into `address`.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // The error text is taken before close, which could overwrite errno.
        std::string error = last_os_error_text();
        ::close(fd);
        return std::unexpected(error);
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<MediaServer> server(new MediaServer(fd, ntohs(address.sin_port), std::move(*token), std::move(app_origin)));
    // The thread holds a raw pointer. The destructor's stop joins it before any member is
    // destroyed, and the heap object keeps its address when the unique_ptr moves.
    server->m_acceptor = std::thread([raw = server.get()] { raw->accept_loop(); });
    return server;
}

// m_base_url uses m_token, which is valid because m_token is declared, and so initialized, before
// m_base_url.
MediaServer::MediaServer(int listen_fd, uint16_t port, std::string token, std::string app_origin)
    : m_listen_fd(listen_fd)
    , m_port(port)
    , m_token(std::move(token))
    , m_app_origin(std::move(app_origin))
    , m_base_url("http://127.0.0.1:" + std::to_string(port) + "/" + m_token)
{
}

// Destruction blocks until every connection thread has finished.
MediaServer::~MediaServer()
{
    stop();
}

std::string MediaServer::url_for(std::string_view absolute_path) const
{
    return m_base_url + percent_encode_path(absolute_path);
}

void MediaServer::stop()
{
    // Only the first caller does the work. A concurrent second caller returns at once, possibly
    // before the first has finished.
    if (m_stopping.exchange(true))
        return;
    ::shutdown(m_listen_fd, SHUT_RDWR);
    // The shutdown wakes accept4 in the acceptor, so the join returns. The close comes after the
    // join, so the descriptor number cannot be reused while accept4 still holds it.
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listen_fd);
    // Shutting each connection wakes its poll or recv, and its thread then ends.
    std::unique_lock lock(m_mutex);
    for (int fd : m_connections)
        ::shutdown(fd, SHUT_RDWR);
    // Connection threads erase their descriptor under this mutex and notify; the wait releases the
    // lock meanwhile.
    m_idle.wait(lock, [this] { return m_connections.empty(); });
}

void MediaServer::accept_loop()
{
    while (!m_stopping) {
        int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // These are transient, so accepting simply continues.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // After stop's shutdown, accept4 fails with m_stopping already true; EINVAL and EBADF
            // mean the listener is no longer usable.
            if (m_stopping || errno == EINVAL || errno == EBADF)
                return;
            // Out of descriptors or memory: wait a little rather than spin.
            ::poll(nullptr, 0, 50);
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            // A socket accepted once stop has begun is closed rather than served.
            if (m_stopping || m_connections.size() >= max_connections) {
                ::close(fd);
                continue;
            }
            // The descriptor is recorded before its thread starts, so stop always sees it.
            m_connections.insert(fd);
        }
        // The erase and close happen under the lock, so stop's shutdown loop never touches a
        // closed and reused descriptor number.
        std::thread([this, fd] {
            serve_connection(fd);
            std::lock_guard lock(m_mutex);
            m_connections.erase(fd);
            ::close(fd);
            // This wakes stop's wait to recheck m_connections.
            m_idle.notify_all();
        }).detach();
    }
}

void MediaServer::serve_connection(int fd)
{
    // TCP_NODELAY sends small heads without Nagle delay.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string buffer;
    char chunk[4096];
    while (!m_stopping) {
        size_t end;
        // The buffer may already hold a pipelined next request, so a search comes before any read.
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            // The size is checked before each read, so the buffer can reach 16384 plus one
            // 4096-byte chunk before it ends the connection.
            if (buffer.size() > max_head_bytes)
                return;
            pollfd waiting { fd, POLLIN, 0 };
            int ready = ::poll(&waiting, 1, idle_timeout_ms);
            // Zero is the idle timeout; any poll failure also ends the connection.
            if (ready <= 0)
                return;
            ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            // Zero means the peer closed the connection.
            if (got <= 0)
                return;
            buffer.append(chunk, size_t(got));
        }
        // For "GET / HTTP/1.1\r\n\r\n", `end` is 14, so the head is its first 14 bytes and the
        // erase removes 18.
        std::string head = buffer.substr(0, end);
        // Requests with bodies are not served, so what follows is the next request.
        buffer.erase(0, end + 4);
        // A head that fails to parse gets a 400 and the connection closes.
        auto request = parse_request_head(head);
        if (!request) {
            send_all(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        Answer answer = answer_request(*request, m_token, m_app_origin);
        if (!send_all(fd, answer.head))
            return;
        // The body is sent only with a file and a non-zero length; the head is already out, so a
        // failure here just closes.
        if (answer.file && answer.length > 0 && !send_file_range(fd, answer.file.get(), answer.offset, answer.length))
            return;
        // Kept-alive connections loop again, and the loop rechecks m_stopping first.
        if (!request->keep_alive)
            return;
    }
}

}
