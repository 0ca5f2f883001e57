#include "auth/auth_listener.h"

#include "auth/callback_request.h"
#include "base/os_error.h"
#include "export/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace tl::auth {

namespace {

using Clock = std::chrono::steady_clock;

// A later listener retires every earlier one: each keeps the value it was
// given and stops once the counter has moved on.
std::atomic<uint64_t> listener_generation { 0 };

struct AuthListener {
    EventSink events;
    std::string expected_state;
    UniqueFd socket;
    uint64_t generation = 0;
    ListenerTiming timing;
};

std::unexpected<std::string> os_failure()
{
    return std::unexpected(last_os_error_text());
}

void send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        bytes.remove_prefix(size_t(sent));
    }
}

// Reads until the first line break has arrived, the buffer is full, the peer
// stops sending or the time is up: a request line may come in several
// segments, and its first one alone may hold nothing of the query.
std::string receive_request_line(int fd, std::chrono::milliseconds timeout)
{
    std::string received(request_bytes, '\0');
    size_t filled = 0;
    auto deadline = Clock::now() + timeout;
    while (filled < request_bytes) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd waiting { fd, POLLIN, 0 };
        int ready = ::poll(&waiting, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        ssize_t got = ::recv(fd, received.data() + filled, request_bytes - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size_t before = filled;
        filled += size_t(got);
        if (received.find('\n', before) < filled)
            break;
    }
    received.resize(filled);
    return received;
}

// Closing with unread request bytes would reset the connection, and a
// browser may then drop the answer it was sent; what has already arrived is
// read away first, without waiting for more.
void close_connection(UniqueFd connection)
{
    ::shutdown(connection.get(), SHUT_WR);
    char discard[4096];
    for (int reads = 0; reads < 64; ++reads) {
        if (::recv(connection.get(), discard, sizeof discard, MSG_DONTWAIT) <= 0)
            break;
    }
}

bool current(AuthListener const& listener)
{
    return listener_generation.load() == listener.generation;
}

// True when the listener is done (a matching callback was answered).
bool answer(AuthListener& listener, UniqueFd connection)
{
    int flags = ::fcntl(connection.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(connection.get(), F_SETFL, flags & ~O_NONBLOCK);
    std::string line = first_line(receive_request_line(connection.get(), listener.timing.receive_timeout));
    Verdict verdict = judge(line, listener.expected_state);
    switch (verdict.kind) {
    case Verdict::Kind::Matched:
        send_all(connection.get(), signed_in_answer());
        if (listener.events) {
            try {
                (void)listener.events("auth-callback", nlohmann::json(std::move(verdict.query)));
            } catch (...) {
            }
        }
        close_connection(std::move(connection));
        return true;
    case Verdict::Kind::BadState:
        send_all(connection.get(), bad_request_answer);
        break;
    case Verdict::Kind::NotFound:
        send_all(connection.get(), not_found_answer);
        break;
    }
    close_connection(std::move(connection));
    return false;
}

// With nothing pending the pause waits on the socket rather than sleeping, so
// a browser arriving during it is answered at once; a failed accept sleeps,
// as the socket may stay readable.
void run_listener(std::unique_ptr<AuthListener> listener)
{
    auto deadline = Clock::now() + listener->timing.lifetime;
    while (current(*listener) && Clock::now() < deadline) {
        sockaddr_storage peer {};
        socklen_t peer_size = sizeof peer;
        UniqueFd connection(::accept4(listener->socket.get(), reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC));
        if (!connection && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd waiting { listener->socket.get(), POLLIN, 0 };
            ::poll(&waiting, 1, int(listener->timing.idle_pause.count()));
            continue;
        }
        if (!connection || (peer.ss_family != AF_INET && peer.ss_family != AF_INET6)) {
            std::this_thread::sleep_for(listener->timing.idle_pause);
            continue;
        }
        if (answer(*listener, std::move(connection)))
            return;
    }
}

// Nothing inside the thread is reported; whatever fails ends the listener.
void listener_thread(std::unique_ptr<AuthListener> listener)
{
    try {
        run_listener(std::move(listener));
    } catch (...) {
    }
}

std::expected<UniqueFd, std::string> open_loopback_socket(uint16_t& port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return os_failure();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd.get(), 128) != 0)
        return os_failure();
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return os_failure();
    socklen_t size = sizeof address;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return os_failure();
    port = ntohs(address.sin_port);
    return fd;
}

}

std::expected<uint16_t, std::string> listen(EventSink events, std::string state, ListenerTiming timing)
{
    uint64_t generation = listener_generation.fetch_add(1) + 1;
    uint16_t port = 0;
    auto socket = open_loopback_socket(port);
    if (!socket)
        return std::unexpected(std::move(socket).error());
    auto listener = std::make_unique<AuthListener>(
        AuthListener { std::move(events), std::move(state), std::move(*socket), generation, timing });
    try {
        std::thread(listener_thread, std::move(listener)).detach();
    } catch (std::system_error const& error) {
        return std::unexpected(std::string("cannot start the sign-in listener: ") + error.what());
    }
    return port;
}

}
