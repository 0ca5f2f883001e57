/*
 * Checks the media request answerer directly, then a running media server over loopback TCP.
 * answer_request gets hand-built RequestHead values with a fixed token and app origin. Each answer
 * is checked for its status, whether a file was opened, and the range and headers it reports. The
 * server tests start two servers to see that each gets its own URL. They then send raw HTTP text
 * through exchange, which reads until the server closes, so every request sequence must end in a
 * response after which the connection is closed.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/temp_folder.h"
#include "media/media_request.h"
#include "media/media_server.h"

using namespace tl::media;
using tl::testing::TempFolder;
using tl::testing::write_file;

namespace {

// Thirty-two characters, the same length as the token the server makes; the wrong-token case
// changes only its last character.
constexpr char token[] = "0123456789abcdef0123456789abcdef";
constexpr char origin[] = "tessaloom://app";

// Builds a request head for any method despite the name; the third argument sets the method and
// headers stay in the order given.
RequestHead get(std::string target, std::vector<std::pair<std::string, std::string>> headers = {}, std::string method = "GET")
{
    RequestHead head;
    head.method = std::move(method);
    head.target = std::move(target);
    head.headers = std::move(headers);
    return head;
}

// Byte i is i % 251, so a slice read from the wrong offset compares unequal unless the offset is
// off by a multiple of 251.
std::string bytes_of(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(char(i % 251));
    return s;
}

// One request over a real connection; answers the whole response text.
std::string exchange(uint16_t port, std::string const& request)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connect failed";
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string out;
    char buffer[65536];
    ssize_t got;
    // Loops until recv returns 0 or an error, so this returns only once the server closes; a
    // kept-alive connection without Connection: close would block here.
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        out.append(buffer, size_t(got));
    ::close(fd);
    return out;
}

}

TEST(MediaRequest, answers_only_good_tokens_methods_and_regular_media_files)
{
    TempFolder folder;
    // The space, '#', non-ASCII letter and upper-case extension must all survive
    // percent_encode_path and still be accepted, since the whole-file case expects 200.
    std::string clip = folder.path("clip #1 ü.MP4");
    write_file(clip, bytes_of(1000));
    write_file(folder.path("notes.txt"), "secret");
    // A directory and a FIFO with a media extension show that only regular files are served.
    std::filesystem::create_directory(folder.path("folder.mp4"));
    ::mkfifo(folder.path("pipe.mp4").c_str(), 0600);
    std::string encoded = percent_encode_path(clip);
    std::string wrong_token = std::string("/0123456789abcdef0123456789abcdee") + encoded;

    struct Case {
        char const* what;
        RequestHead request;
        int status;
    } const cases[] = {
        { "whole file", get(std::string("/") + token + encoded), 200 },
        { "head", get(std::string("/") + token + encoded, {}, "HEAD"), 200 },
        { "range", get(std::string("/") + token + encoded, { { "Range", "bytes=10-19" } }), 206 },
        { "range past the end", get(std::string("/") + token + encoded, { { "Range", "bytes=5000-" } }), 416 },
        { "post", get(std::string("/") + token + encoded, {}, "POST"), 405 },
        { "options", get(std::string("/") + token + encoded, {}, "OPTIONS"), 405 },
        { "wrong token", get(wrong_token), 404 },
        { "short token", get(std::string("/0123") + encoded), 404 },
        { "no token", get(encoded), 404 },
        { "not a media file", get(std::string("/") + token + percent_encode_path(folder.path("notes.txt"))), 404 },
        { "folder", get(std::string("/") + token + percent_encode_path(folder.path("folder.mp4"))), 404 },
        { "fifo", get(std::string("/") + token + percent_encode_path(folder.path("pipe.mp4"))), 404 },
        { "missing", get(std::string("/") + token + percent_encode_path(folder.path("gone.mp4"))), 404 },
        { "bad escape", get(std::string("/") + token + "/tmp/%zz.mp4"), 404 },
        { "nul byte", get(std::string("/") + token + "/tmp/a%00.mp4"), 404 },
        { "foreign origin", get(std::string("/") + token + encoded, { { "Origin", "http://evil.example" } }), 403 },
        { "app origin", get(std::string("/") + token + encoded, { { "Origin", origin } }), 200 },
    };
    // A file is expected only for GET with 200 or 206; HEAD gets the same status but no file, and
    // no error status carries one.
    for (auto const& c : cases) {
        Answer answer = answer_request(c.request, token, origin);
        EXPECT_EQ(answer.status, c.status) << c.what;
        bool has_body = c.status == 200 || c.status == 206;
        EXPECT_EQ(bool(answer.file), has_body && c.request.method == "GET") << c.what;
    }

    // The indexes pick the range, past-the-end and app-origin cases from the table, so reordering
    // it breaks these checks. Range 10-19 of the 1000-byte clip gives offset 10 and length 19 - 10
    // + 1 = 10.
    Answer part = answer_request(cases[2].request, token, origin);
    EXPECT_EQ(part.offset, 10u);
    EXPECT_EQ(part.length, 10u);
    EXPECT_NE(part.head.find("Content-Range: bytes 10-19/1000\r\n"), std::string::npos);
    EXPECT_NE(part.head.find("Content-Type: video/mp4\r\n"), std::string::npos);
    // With no Origin header no CORS header is sent; only the matching app origin gets it echoed
    // back.
    EXPECT_EQ(part.head.find("Access-Control-Allow-Origin"), std::string::npos);
    Answer cors = answer_request(cases[16].request, token, origin);
    EXPECT_NE(cors.head.find("Access-Control-Allow-Origin: tessaloom://app\r\n"), std::string::npos);
    // A start of 5000 lies beyond the 1000 bytes, so the 416 answer names only the full size.
    Answer unsatisfiable = answer_request(cases[3].request, token, origin);
    EXPECT_NE(unsatisfiable.head.find("Content-Range: bytes */1000\r\n"), std::string::npos);
}

TEST(MediaRequest, compares_tokens_in_full)
{
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    EXPECT_FALSE(constant_time_equal("abc", "ab"));
    EXPECT_FALSE(constant_time_equal("", "a"));
}

TEST(MediaServer, serves_ranges_over_loopback_with_a_random_token)
{
    TempFolder folder;
    std::string clip = folder.path("clip.mov");
    std::string content = bytes_of(300'000);
    write_file(clip, content);
    auto server = MediaServer::start(origin);
    ASSERT_TRUE(server) << server.error();
    auto other = MediaServer::start(origin);
    ASSERT_TRUE(other);
    // Two servers must differ in URL, so the token or port is not fixed.
    EXPECT_NE((*server)->base_url(), (*other)->base_url());
    std::string base = (*server)->base_url();
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:"));
    std::string token_part = base.substr(base.rfind('/') + 1);
    EXPECT_EQ(token_part.size(), 32u); // 128 bits

    // base ends in '/' plus the 32-character token, so cutting at base.size() - 33 keeps
    // '/<token><encoded path>', the request target the server expects.
    std::string target = (*server)->url_for(clip).substr(base.size() - token_part.size() - 1);
    std::string ranged = exchange((*server)->port(),
        "GET " + target + " HTTP/1.1\r\nHost: x\r\nRange: bytes=100000-100009\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(ranged.starts_with("HTTP/1.1 206 ")) << ranged.substr(0, 200);
    // Everything after the blank line must be exactly bytes 100000 to 100009.
    EXPECT_EQ(ranged.substr(ranged.find("\r\n\r\n") + 4), content.substr(100000, 10));

    // Two requests on one kept-alive connection, then a close.
    std::string both = exchange((*server)->port(),
        "HEAD " + target + " HTTP/1.1\r\nHost: x\r\n\r\nGET " + target
            + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // Searching from offset 10 skips the first status line; the HEAD response has no body, so the
    // next status line belongs to the GET.
    size_t second = both.find("HTTP/1.1 200", 10);
    ASSERT_TRUE(both.starts_with("HTTP/1.1 200 ")) << both.substr(0, 200);
    ASSERT_NE(second, std::string::npos);
    // The GET body must be the whole 300000-byte file.
    EXPECT_EQ(both.substr(both.find("\r\n\r\n", second) + 4), content);

    // A token of the right length but wrong content still gets 404.
    std::string refused = exchange((*server)->port(), "GET /" + std::string(32, 'a') + clip + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 404 ")) << refused;
    // Text that is not a request line gets 400 and the connection closes, or exchange would not
    // return.
    EXPECT_TRUE(exchange((*server)->port(), "garbage\r\n\r\n").starts_with("HTTP/1.1 400 "));
    (*server)->stop();
    // After stop the port no longer accepts connections.
    EXPECT_EQ(exchange((*server)->port(), "GET / HTTP/1.1\r\n\r\n"), "connect failed");
}
