/*
 * Runs the invoke tool's auth_listen command as a child process and reads the port it prints as
 * its first output line. It then sends a sign-in callback over loopback HTTP and checks that the
 * callback query comes back as a JSON event line. A second test checks that bad --linger values
 * are refused with exit status 2 and a usage hint.
 */
#include "invoke/invoke_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

using namespace tl::testing;
using namespace std::chrono_literals;

namespace {

std::string get(int port, std::string const& target)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connect failed";
    }
    // The request does not ask the server to close, so the receive loop below ends only when the
    // peer closes the socket or recv fails.
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        out.append(buffer, size_t(got));
    ::close(fd);
    return out;
}

}

TEST(InvokeEvents, prints_the_sign_in_callback_as_an_event_line_while_it_lingers)
{
    TempFolder home;
    auto started = start_invoke(home, { "auth_listen", R"({"state":"st8"})", "--linger", "3" });
    ASSERT_GT(started.pid, 0);
    std::string first;
    // Polls the stdout file every 10 ms, up to 500 times (about 5 seconds), until a whole first
    // line has been written.
    for (int i = 0; i < 500 && first.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        first = file_text(started.out_path);
    }
    // The first line holds only the port; std::stoi reads the leading digits and stops at the
    // newline.
    int port = std::stoi(first);

    EXPECT_TRUE(get(port, "/callback?code=c9&state=st8").starts_with("HTTP/1.1 200 OK\r\n"));
    tl::testing::Run run = finish_invoke(started);
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, std::to_string(port));
    std::getline(lines, line);
    EXPECT_EQ(line, R"({"event":"auth-callback","payload":"code=c9&state=st8"})");
    // Exactly two lines are expected, so nothing else may be printed while the process lingers.
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

TEST(InvokeEvents, refuses_a_linger_that_is_not_a_number_of_seconds)
{
    TempFolder home;
    // Text, a negative count and an empty argument are each refused.
    for (char const* bad : { "soon", "-1", "" }) {
        tl::testing::Run run = invoke(home, { "file_exists", R"({"path":"/"})", "--linger", bad });
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("--linger SECONDS"), std::string::npos) << bad;
    }
}
