/*
 * Answers HTTP/1.x requests for local media files. parse_request_head turns the raw head into a
 * RequestHead. answer_request checks origin, method, token, path, media type and file kind, then
 * builds the response head and hands over the open file with the offset and length to send. plain
 * builds the bodiless refusals.
 */
#include "media/media_request.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "shell/byte_range.h"

namespace tl::media {

namespace {

bool iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only ASCII letters, so header names and extensions compare case-insensitively byte
        // by byte.
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A '%' needs two characters after it: in "a%4" the escape is cut short and the whole text
        // is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hex_value(text[i + 1]);
        int lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        char c = char(hi * 16 + lo);
        // A decoded NUL is refused because the path is later passed to open as a C string, where
        // the NUL would end the path early.
        if (c == '\0')
            return std::nullopt;
        out.push_back(c);
        i += 2;
    }
    return out;
}

struct MediaType {
    std::string_view extension;
    std::string_view mime;
};

// Only what a <video> element may be given; every other file stays unserved.
constexpr MediaType media_types[] = {
    { "mp4", "video/mp4" },
    { "m4v", "video/x-m4v" },
    { "mov", "video/quicktime" },
    { "webm", "video/webm" },
    { "mkv", "video/x-matroska" },
};

std::optional<std::string_view> media_type_of(std::string_view path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, so /a.b/c has no extension. Matching
    // ignores case, so clip.MP4 is served as video/mp4.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    std::string_view ext = path.substr(dot + 1);
    for (auto const& type : media_types) {
        if (iequal(type.extension, ext))
            return type.mime;
    }
    return std::nullopt;
}

std::string status_text(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    default: return "Internal Server Error";
    }
}

Answer plain(int status, std::string_view cors, bool keep_alive, std::string_view extra = {})
{
    Answer answer;
    answer.status = status;
    // The head always ends in an empty line and declares a zero-length body.
    answer.head = "HTTP/1.1 " + std::to_string(status) + " " + status_text(status) + "\r\n"
        + "Content-Length: 0\r\nCache-Control: no-store\r\n" + std::string(cors) + std::string(extra)
        + (keep_alive ? "" : "Connection: close\r\n") + "\r\n";
    return answer;
}

}

std::optional<std::string_view> RequestHead::header(std::string_view name) const
{
    // Returns the first field whose name matches ignoring case; later duplicates are not seen.
    for (auto const& [key, value] : headers) {
        if (iequal(key, name))
            return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<RequestHead> parse_request_head(std::string_view head)
{
    RequestHead request;
    size_t end = head.find("\r\n");
    std::string_view line = head.substr(0, end);
    // Splitting at the first and last space keeps any space inside the target; a line with fewer
    // than two spaces fails.
    size_t first_space = line.find(' ');
    size_t second_space = line.rfind(' ');
    if (first_space == std::string_view::npos || second_space == first_space)
        return std::nullopt;
    request.method = std::string(line.substr(0, first_space));
    request.target = std::string(line.substr(first_space + 1, second_space - first_space - 1));
    std::string_view version = line.substr(second_space + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return std::nullopt;
    // HTTP/1.1 defaults to keep-alive and 1.0 to close. A Connection field of close or keep-alive
    // overrides this below, and any other value leaves it as it is.
    request.keep_alive = version == "HTTP/1.1";
    while (end != std::string_view::npos) {
        size_t start = end + 2;
        end = head.find("\r\n", start);
        // The last field may lack its CRLF, and an empty field, such as the one after a final
        // CRLF, is skipped.
        std::string_view field = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (field.empty())
            continue;
        size_t colon = field.find(':');
        // A line without a colon, or with an empty name, makes the whole head malformed.
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        request.headers.emplace_back(std::string(trim(field.substr(0, colon))), std::string(trim(field.substr(colon + 1))));
    }
    if (auto connection = request.header("Connection")) {
        if (iequal(*connection, "close"))
            request.keep_alive = false;
        else if (iequal(*connection, "keep-alive"))
            request.keep_alive = true;
    }
    return request;
}

bool constant_time_equal(std::string_view a, std::string_view b)
{
    // The length of the token is not the secret; its characters are.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Differences are ORed over every byte, so the loop runs the full length wherever the first
    // mismatch lies.
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string percent_encode_path(std::string_view path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // Unreserved characters and '/' stay, and everything else becomes uppercase %XX: for
        // example, /a b.mp4 gives /a%20b.mp4.
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

Answer answer_request(RequestHead const& request, std::string_view token, std::string_view app_origin)
{
    std::string cors;
    // A request without Origin gets no CORS fields. A request with the app's origin gets them on
    // every answer below, refusals included.
    if (auto origin = request.header("Origin")) {
        // A foreign page that somehow learned a URL still gets nothing.
        if (*origin != app_origin)
            return plain(403, "", request.keep_alive);
        cors = "Access-Control-Allow-Origin: " + std::string(app_origin) + "\r\nVary: Origin\r\n";
    }
    bool head_only = request.method == "HEAD";
    if (request.method != "GET" && !head_only)
        return plain(405, cors, request.keep_alive, "Allow: GET, HEAD\r\n");

    std::string_view target = request.target;
    size_t query = target.find_first_of("?#");
    if (query != std::string_view::npos)
        target = target.substr(0, query);
    // The length test comes first so that target[token.size() + 1] is in range. For example, token
    // abc accepts /abc/home/v.mp4 and leaves /home/v.mp4 as the path. A wrong token, bad path,
    // unknown type or unopenable file all give the same 404.
    if (target.size() < token.size() + 2 || target[0] != '/' || target[token.size() + 1] != '/'
        || !constant_time_equal(target.substr(1, token.size()), token))
        return plain(404, cors, request.keep_alive);
    auto path = percent_decode(target.substr(token.size() + 1));
    // Requiring at least two characters refuses the bare root /.
    if (!path || path->size() < 2 || path->front() != '/')
        return plain(404, cors, request.keep_alive);
    auto mime = media_type_of(*path);
    if (!mime)
        return plain(404, cors, request.keep_alive);

    // O_NONBLOCK keeps a FIFO from stalling the open; it is refused below.
    UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return plain(404, cors, request.keep_alive);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return plain(404, cors, request.keep_alive);
    int flags = ::fcntl(fd.get(), F_GETFL);
    // Once the file is known to be regular, blocking mode is restored on the descriptor that goes
    // into the answer.
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);

    uint64_t size = uint64_t(info.st_size);
    shell::RangeRequest range = shell::parse_byte_range(request.header("Range"), size);
    std::string common = "Content-Type: " + std::string(*mime) + "\r\nAccept-Ranges: bytes\r\nCache-Control: no-store\r\n"
        + cors + (request.keep_alive ? "" : "Connection: close\r\n");
    Answer answer;
    if (range.kind == shell::RangeKind::Unsatisfiable) {
        return plain(416, cors, request.keep_alive, "Content-Range: bytes */" + std::to_string(size) + "\r\n");
    }
    if (range.kind == shell::RangeKind::Partial) {
        answer.status = 206;
        answer.offset = range.range.first;
        answer.length = range.range.length();
        // Content-Range gives the inclusive first and last bytes over the size, for example bytes
        // 0-99/1000.
        answer.head = "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(answer.length)
            + "\r\nContent-Range: bytes " + std::to_string(range.range.first) + "-" + std::to_string(range.range.last)
            + "/" + std::to_string(size) + "\r\n" + common + "\r\n";
    } else {
        answer.status = 200;
        answer.length = size;
        answer.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n" + common + "\r\n";
    }
    // HEAD keeps the same head, including its Content-Length, but the answer holds no file and a
    // zero length to send.
    if (head_only)
        answer.length = 0;
    else
        answer.file = std::move(fd);
    return answer;
}

}
