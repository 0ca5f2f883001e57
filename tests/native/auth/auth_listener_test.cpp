/*
 * Tests the sign-in callback listener over real loopback TCP connections, comparing each whole
 * response byte for byte with the fixed texts from callback_request. Events gathers the event
 * sink's calls under a mutex and a condition variable, so a test can wait for an event delivered
 * from another thread. The exchange helper opens a connection per request and can split a request
 * into timed segments. The tests cover one-shot matching, refusals that keep the port open, a
 * receive timeout, replacement by a newer listener, a lifetime limit, and sockets not leaking into
 * child processes.
 */
#include <gtest/gtest.h>

#include "auth/auth_listener.h"
#include "auth/callback_request.h"
#include "dispatch/call.h"
#include "files/temp_folder.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the spawned shell gets this process's environment.
extern char** environ;

using namespace std::chrono_literals;
using tl::auth::ListenerTiming;

namespace {

// The events a listener sends, as the window or the tool would receive them.
struct Events {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::pair<std::string, nlohmann::json>> seen;

    tl::EventSink sink()
    {
        // Records the event, wakes any waiter and always reports success to the listener.
        return [this](std::string_view event, nlohmann::json const& payload) -> std::expected<void, std::string> {
            std::lock_guard hold(lock);
            seen.emplace_back(std::string(event), payload);
            arrived.notify_all();
            return {};
        };
    }
    size_t wait_for(size_t count)
    {
        std::unique_lock hold(lock);
        // Waits at most 10 s and returns the real count, so a missing event fails the comparison
        // instead of hanging the test.
        arrived.wait_for(hold, 10s, [&] { return seen.size() >= count; });
        return seen.size();
    }
    size_t count()
    {
        std::lock_guard hold(lock);
        return seen.size();
    }
};

int connect_to(uint16_t port)
{
    // SOCK_CLOEXEC keeps this test's own sockets out of the spawned shell, so any socket in its
    // listing must come from the listener.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection returns -1, which becomes_refused treats as the port being closed.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Disables Nagle's algorithm so each small send goes out at once rather than being merged with
    // the next part.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

std::string read_to_end(int fd)
{
    std::string out;
    char buffer[4096];
    ssize_t got;
    // Reads until the peer closes or an error occurs, so the listener must close the connection
    // for the call to return.
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        out.append(buffer, size_t(got));
    ::close(fd);
    return out;
}

// Sends the parts one after another, with a pause between them so that each
// travels in a segment of its own; answers the whole response.
std::string exchange(uint16_t port, std::vector<std::string> const& parts, std::chrono::milliseconds gap = 0ms)
{
    int fd = connect_to(port);
    if (fd < 0)
        return "connect failed";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(gap);
        ::send(fd, parts[i].data(), parts[i].size(), MSG_NOSIGNAL);
    }
    return read_to_end(fd);
}

std::string get(uint16_t port, std::string const& target)
{
    return exchange(port, { "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n" });
}

// True once connections to the port are refused (waits up to 5 s).
bool becomes_refused(uint16_t port)
{
    // 500 tries 10 ms apart give about 5 s.
    for (int i = 0; i < 500; ++i) {
        int fd = connect_to(port);
        if (fd < 0)
            return true;
        ::close(fd);
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Built from the same source as the listener's answers, so responses are compared byte for byte.
std::string const ok = tl::auth::signed_in_answer();
std::string const bad_request(tl::auth::bad_request_answer);
std::string const not_found(tl::auth::not_found_answer);

}

TEST(AuthListener, answers_the_matching_callback_once_and_sends_its_query_unchanged)
{
    tl::AppState app;
    Events events;
    app.events = events.sink();
    auto answered = tl::testing::call(app, "auth_listen", nlohmann::json { { "state", "Zk3_-q" } });
    ASSERT_TRUE(answered && answered->result) << tl::testing::error_of(answered);
    // Checks the before_return flag that the test dispatch call reports.
    EXPECT_TRUE(answered->before_return);
    auto port = nlohmann::json::parse(answered->result->body);
    ASSERT_TRUE(port.is_number_unsigned());
    ASSERT_GE(port.get<int>(), 1);
    ASSERT_LE(port.get<int>(), 65535);

    // The percent escape and the plus sign in the code must reach the event unchanged.
    EXPECT_EQ(get(port, "/callback?code=a%2Fb+c&state=Zk3_-q"), ok);
    ASSERT_EQ(events.wait_for(1), 1u);
    EXPECT_EQ(events.seen[0].first, "auth-callback");
    EXPECT_EQ(events.seen[0].second, nlohmann::json("code=a%2Fb+c&state=Zk3_-q"));
    // After one matched callback the listener stops accepting, and no second event follows.
    EXPECT_TRUE(becomes_refused(port));
    EXPECT_EQ(events.count(), 1u);
}

TEST(AuthListener, refuses_other_requests_and_keeps_waiting_on_the_same_port)
{
    Events events;
    auto port = tl::auth::listen(events.sink(), "s1");
    ASSERT_TRUE(port) << port.error();

    // The 8200-character pad pushes the state parameter past 8192 bytes of the request line.
    std::string const beyond_the_limit = "/callback?pad=" + std::string(8200, 'a') + "&state=s1";
    struct Case {
        char const* what;
        std::vector<std::string> parts;
        std::string answer;
    } const cases[] = {
        { "favicon", { "GET /favicon.ico HTTP/1.1\r\n\r\n" }, not_found },
        { "other state", { "GET /callback?code=c&state=s2 HTTP/1.1\r\n\r\n" }, bad_request },
        { "encoded state", { "GET /callback?code=c&state=%731 HTTP/1.1\r\n\r\n" }, bad_request },
        { "xstate", { "GET /callback?code=c&xstate=s1 HTTP/1.1\r\n\r\n" }, bad_request },
        { "no state", { "GET /callback?code=c HTTP/1.1\r\n\r\n" }, bad_request },
        { "post", { "POST /callback?state=s1 HTTP/1.1\r\nContent-Length: 0\r\n\r\n" }, not_found },
        { "lower-case method", { "get /callback?state=s1 HTTP/1.1\r\n\r\n" }, not_found },
        { "state past 8192 bytes", { "GET " + beyond_the_limit + " HTTP/1.1\r\n\r\n" }, bad_request },
        { "not text", { std::string("\xff\xfe\x00\x01\r\n", 6) }, not_found },
    };
    // Each case uses its own connection. None may raise an event, and the port must still answer
    // the matched request afterwards.
    for (auto const& c : cases)
        EXPECT_EQ(exchange(*port, c.parts), c.answer) << c.what;
    EXPECT_EQ(events.count(), 0u);

    EXPECT_EQ(get(*port, "/callback?code=c&state=s1"), ok);
    EXPECT_EQ(events.wait_for(1), 1u);
}

// A browser may send the request line in more than one segment; the code in
// it is used once only, so losing it to a 404 would lose the sign-in.
TEST(AuthListener, reads_a_request_line_split_across_segments)
{
    Events events;
    auto port = tl::auth::listen(events.sink(), "s1");
    ASSERT_TRUE(port) << port.error();
    // The method, the path and the CRLF are each split across segments 60 ms apart.
    EXPECT_EQ(exchange(*port, { "GE", "T /callback?code=one-", "time&state=s1 HTTP/1.1\r", "\nHost: x\r\n\r\n" }, 60ms), ok);
    ASSERT_EQ(events.wait_for(1), 1u);
    EXPECT_EQ(events.seen[0].second, nlohmann::json("code=one-time&state=s1"));
}

TEST(AuthListener, a_silent_client_gets_404_after_the_receive_time_out)
{
    Events events;
    ListenerTiming timing;
    timing.receive_timeout = 300ms;
    auto port = tl::auth::listen(events.sink(), "s1", timing);
    ASSERT_TRUE(port) << port.error();

    // With no parts sent, the response arrives only once the 300 ms receive timeout expires.
    EXPECT_EQ(exchange(*port, {}), not_found);
    // A line that never ends is taken as it stands once the time is up.
    EXPECT_EQ(exchange(*port, { "GET /callback?state=s2" }), bad_request);
    // The same unfinished line with the right state still signs in.
    EXPECT_EQ(exchange(*port, { "GET /callback?state=s1" }), ok);
    EXPECT_EQ(events.wait_for(1), 1u);
}

TEST(AuthListener, a_newer_listener_retires_the_older_one)
{
    Events older_events;
    Events newer_events;
    auto older = tl::auth::listen(older_events.sink(), "old");
    ASSERT_TRUE(older) << older.error();
    auto newer = tl::auth::listen(newer_events.sink(), "new");
    ASSERT_TRUE(newer) << newer.error();
    // The two listeners must be on different ports.
    EXPECT_NE(*older, *newer);

    // Starting the newer listener closes the older one's port without giving the older sink any
    // event.
    EXPECT_TRUE(becomes_refused(*older));
    EXPECT_EQ(get(*newer, "/callback?state=new"), ok);
    EXPECT_EQ(newer_events.wait_for(1), 1u);
    EXPECT_EQ(older_events.count(), 0u);
}

TEST(AuthListener, closes_its_port_at_the_end_of_its_lifetime_without_an_event)
{
    Events events;
    ListenerTiming timing;
    timing.lifetime = 300ms;
    auto port = tl::auth::listen(events.sink(), "s1", timing);
    ASSERT_TRUE(port) << port.error();
    // Once the 300 ms lifetime ends the port closes, with no event.
    EXPECT_TRUE(becomes_refused(*port));
    EXPECT_EQ(events.count(), 0u);
}

TEST(AuthListener, no_child_process_inherits_its_sockets)
{
    Events events;
    auto port = tl::auth::listen(events.sink(), "s1");
    ASSERT_TRUE(port) << port.error();
    // A connection held open, so that the accepted socket exists too.
    int silent = connect_to(*port);
    ASSERT_GE(silent, 0);
    // Gives the listener time to accept the held connection.
    std::this_thread::sleep_for(200ms);

    tl::testing::TempFolder folder;
    std::string listing = folder.path("fds");
    // $$ is the shell's own process id, so the listing shows the descriptors the child inherited.
    std::string script = "ls -l /proc/$$/fd > '" + listing + "'";
    char const* argv[] = { "/bin/sh", "-c", script.c_str(), nullptr };
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string fds = tl::testing::file_text(listing);
    // The listing must show its own output file, which proves it captured the child's descriptors.
    EXPECT_NE(fds.find(listing), std::string::npos) << fds;
    EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;

    ::close(silent);
    // After the held connection closes, the listener still answers a matching callback.
    EXPECT_EQ(get(*port, "/callback?state=s1"), ok);
}
