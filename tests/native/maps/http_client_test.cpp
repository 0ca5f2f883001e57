/*
 * Exercises HttpClient against the loopback fake, raw sockets and an openssl test server. The
 * tests check that every request carries the client's headers, that any HTTP status counts as an
 * answer, and that requests in a row share one connection. They also cover the 16 MiB body cap,
 * the total and connect time-outs, the refusal of plain http off loopback and the rejection of a
 * self-signed certificate. Finally they check that concurrent http_client() calls yield one
 * instance and that hanging tile transfers started through command handlers leave other commands
 * able to answer.
 */
#include "dispatch/call.h"
#include "map_scene.h"
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// The environment handed unchanged to the spawned openssl server.
extern char** environ;

using namespace tl;
using namespace tl::testing;

namespace {

// Replies chosen by exact path. The third field on "/silent" marks the reply the time-out test
// expects never to arrive.
FakeReply echo_status(FakeRequest const& request)
{
    if (request.target == "/missing")
        return { 404, "no such tile" };
    if (request.target == "/broken")
        return { 500, "server error" };
    if (request.target == "/silent")
        return { 200, "", true };
    // Exactly 16 MiB (16,777,216 bytes) must pass, and one byte more must fail.
    if (request.target == "/exactly-limit")
        return { 200, std::string(16 * 1024 * 1024, 'x') };
    if (request.target == "/over-limit")
        return { 200, std::string(16 * 1024 * 1024 + 1, 'x') };
    return { 200, "fine" };
}

// Polls every 5 ms with no deadline, so a condition that never holds hangs the test.
void wait_until(std::function<bool()> const& done)
{
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}

TEST(HttpClient, every_request_carries_the_clients_headers_and_any_status_is_an_answer)
{
    MapScene scene(echo_status);
    auto fine = scene.client.get(scene.web.base() + "/fine");
    ASSERT_TRUE(fine) << fine.error();
    EXPECT_EQ(fine->status, 200);
    auto missing = scene.client.get(scene.web.base() + "/missing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "no such tile");
    EXPECT_EQ(scene.client.get(scene.web.base() + "/broken")->status, 500);
    // Includes the 404 and 500 requests: the headers don't depend on the answer.
    for (auto const& request : scene.web.requests()) {
        EXPECT_EQ(request.headers.at("user-agent"), "Tessaloom (desktop overlay designer; tessaloom.app)");
        EXPECT_EQ(request.headers.at("accept"), "*/*");
    }
    EXPECT_EQ(scene.web.connection_count(), 1u) << "one pooled connection for requests in a row";
}

TEST(HttpClient, bodies_are_capped_at_16_MiB)
{
    MapScene scene(echo_status);
    auto exactly = scene.client.get(scene.web.base() + "/exactly-limit");
    ASSERT_TRUE(exactly) << exactly.error();
    EXPECT_EQ(exactly->body.size(), 16u * 1024 * 1024);
    EXPECT_EQ(scene.client.get(scene.web.base() + "/over-limit").error(), "response body too large");
}

TEST(HttpClient, a_server_that_never_answers_ends_in_the_time_out)
{
    HttpSettings quick;
    // The connect itself succeeds at once on loopback, so the 300 ms total is what must end the
    // silent request.
    quick.total_timeout = std::chrono::milliseconds(300);
    quick.connect_timeout = std::chrono::milliseconds(200);
    MapScene scene(echo_status, quick);
    auto result = scene.client.get(scene.web.base() + "/silent");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("timed out"), std::string::npos) << result.error();
}

// A listener that never accepts, its queue already full: the handshake of
// one more connection is never answered, so only the connect time-out ends it.
TEST(HttpClient, a_connection_nobody_accepts_ends_in_the_connect_time_out)
{
    // Keeps any proxy in the environment off loopback, so the client connects to the listener
    // directly.
    setenv("NO_PROXY", "127.0.0.1,localhost,::1", 1);
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Backlog 0 plus four nonblocking connects fill the accept queue. Their results are ignored,
    // since a nonblocking connect may return before finishing.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    // bind used port 0 from the zeroed address, so the kernel's chosen port is read back here.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    HttpSettings quick;
    quick.connect_timeout = std::chrono::milliseconds(300);
    // Total 20 s against connect 300 ms: ending in under 10 s shows the connect time-out fired,
    // not the total.
    quick.total_timeout = std::chrono::milliseconds(20'000);
    HttpClient client(quick);
    auto started = std::chrono::steady_clock::now();
    auto result = client.get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    auto waited = std::chrono::steady_clock::now() - started;
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
    ASSERT_FALSE(result);
    // The connect phase ended it, not the whole request's time-out. libcurl
    // words this either "Failed to connect to … Timeout was reached" or
    // "Connection timeout after N ms", depending on where the wait ended.
    auto const& text = result.error();
    bool connect_phase = text.starts_with("Failed to connect to 127.0.0.1") || text.starts_with("Connection timeout after");
    EXPECT_TRUE(connect_phase) << text;
    EXPECT_LT(waited, quick.total_timeout / 2) << text;
}

TEST(HttpClient, plain_http_is_for_loopback_only)
{
    HttpClient client;
    // The last URL starts with a loopback address but names another host, so the check must use
    // the whole host name.
    for (char const* url : { "http://example.com/tile.png", "http://10.0.0.1/x", "http://127.0.0.1.example.com/" })
        EXPECT_EQ(client.get(url).error(), "plain http is only allowed for 127.0.0.1, localhost and [::1]") << url;
}

TEST(HttpClient, refuses_a_self_signed_certificate)
{
    setenv("NO_PROXY", "127.0.0.1,localhost,::1", 1);
    TempFolder temp;
    std::string key = temp.path("key.pem"), cert = temp.path("cert.pem");
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key
        + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // A free port: the fake takes one and gives it back.
    uint16_t port;
    {
        FakeWeb probe([](FakeRequest const&) { return FakeReply {}; });
        port = probe.port();
    }
    std::string accept = "127.0.0.1:" + std::to_string(port);
    char const* argv[] = { "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key",
        key.c_str(), "-www", "-quiet", nullptr };
    pid_t pid;
    ASSERT_EQ(posix_spawnp(&pid, "openssl", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    HttpClient client;
    std::expected<HttpResponse, std::string> result = std::unexpected(std::string());
    // Retries up to 200 times, 50 ms apart (about 10 s), while the error mentions connecting,
    // since s_server needs time to start listening. "onnect" matches both capitalisations, and any
    // other outcome ends the loop.
    for (int attempt = 0; attempt < 200; ++attempt) {
        result = client.get("https://127.0.0.1:" + std::to_string(port) + "/");
        if (result || result.error().find("onnect") == std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Stops and reaps the server before asserting, so a failed assertion leaves no child running.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    ASSERT_FALSE(result) << "status " << result->status;
    EXPECT_NE(result.error().find("certificate"), std::string::npos) << result.error();
}

TEST(HttpClient, concurrent_first_calls_build_one_client)
{
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::set<HttpClient const*> seen;
    // Sixteen threads race on the first http_client() call; every one must get the same address.
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            HttpClient const* client = &http_client();
            std::lock_guard lock(mutex);
            seen.insert(client);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(seen.size(), 1u);
}

// Tiles from a server that never answers must leave the runtime's workers
// free: more hanging transfers than workers, and another task still answers.
TEST(HttpClient, hanging_transfers_do_not_hold_the_workers)
{
    // Every reply is held, and the environment variable points osm tiles at this fake.
    MapScene scene([](FakeRequest const&) { return FakeReply { 200, "", true }; });
    setenv("TESSALOOM_OSM_TILES", scene.web.base().c_str(), 1);
    AppState app;
    // More transfers than workers could hold: twice the hardware threads, at least 2, plus 6. For
    // example, 8 threads gives 22.
    size_t const hanging = 2 * std::max(2u, std::thread::hardware_concurrency()) + 6;
    for (size_t i = 0; i < hanging; ++i) {
        nlohmann::json args = { { "provider", "osm" }, { "z", 10 }, { "x", i }, { "y", 1 }, { "key", nullptr } };
        invoke_handler(app, CommandRequest { "fetch_map_tile", args, [](CommandResult) { }, {} });
    }
    // Waits until every transfer has reached the fake, so all of them are in flight before the
    // next command runs.
    wait_until([&] { return scene.web.request_count() == hanging; });
    write_file(scene.temp.path("note.txt"), "still here");
    // A file read must still be answered while all the tile transfers hang.
    auto answered = call(app, "read_text_file", nlohmann::json { { "path", scene.temp.path("note.txt") } });
    ASSERT_TRUE(answered);
    EXPECT_EQ(json_of(answered), "\"still here\"");
}
