/*
 * Answers WebKit's requests on the app's URI scheme. on_scheme_request checks the origin and
 * routes by path: commands and the local account service read the request body asynchronously
 * through BodyRead and then hand it on, local files are streamed from an open descriptor with
 * byte-range support, and everything else is looked up among the embedded Brotli-compressed UI
 * files. The body reader carries its state from callback to callback in one unique_ptr, released
 * before each asynchronous read and reclaimed when it completes. register_app_scheme installs the
 * handler with a context that WebKit's destroy callback deletes.
 */
#include "shell/app_scheme.h"

#include <brotli/decode.h>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "base/os_error.h"
#include "account/local_account_store.h"
#include "shell/app_paths.h"
#include "shell/application.h"
#include "shell/local_account_route.h"
#include "shell/byte_range.h"
#include "shell/fd_range_stream.h"
#include "shell/mime_types.h"
#include "shell/scheme_response.h"

namespace tl::shell {

namespace {

constexpr std::string_view command_prefix = "/__cmd/";
constexpr std::string_view file_prefix = "/__file/";

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Copies every request header into a list, in the order libsoup reports them; a request without
// headers gives an empty list.
HeaderList request_headers(WebKitURISchemeRequest* request)
{
    HeaderList headers;
    SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!soup_headers)
        return headers;
    soup_message_headers_foreach(
        soup_headers,
        [](char const* name, char const* value, gpointer data) {
            static_cast<HeaderList*>(data)->emplace_back(name, value);
        },
        &headers);
    return headers;
}

// Case-insensitive ASCII match where the first header of that name wins; the view points into
// `headers`, which must outlive it.
std::optional<std::string_view> find_header(HeaderList const& headers, std::string_view name)
{
    for (auto const& [key, value] : headers) {
        if (g_ascii_strcasecmp(key.c_str(), std::string(name).c_str()) == 0)
            return value;
    }
    return std::nullopt;
}

// The view is copied to get a NUL-terminated string for GLib; text GLib cannot unescape gives
// nullopt, which every caller answers with 400.
std::optional<std::string> percent_decoded(std::string_view text)
{
    std::string copy(text);
    char* decoded = g_uri_unescape_string(copy.c_str(), nullptr);
    if (!decoded)
        return std::nullopt;
    std::string result(decoded);
    g_free(decoded);
    return result;
}

// A request that reports no method is treated as GET.
std::string method_of(WebKitURISchemeRequest* request)
{
    char const* method = webkit_uri_scheme_request_get_http_method(request);
    return method ? method : "GET";
}

// ---- embedded UI files ----

void serve_asset(Application& app, WebKitURISchemeRequest* request, std::string_view path)
{
    auto decoded = percent_decoded(path);
    if (!decoded) {
        finish_request(request, text_answer(400, "invalid path"));
        return;
    }
    // An empty path or "/" serves "/index.html"; other paths are looked up exactly as decoded.
    std::string lookup = decoded->empty() || *decoded == "/" ? "/index.html" : *decoded;
    config::EmbeddedAsset const* asset = app.context().assets->find(lookup);
    if (!asset) {
        finish_request(request, text_answer(404, "not found: " + lookup));
        return;
    }
    // The buffer is sized to the asset's served size, and decompression must fill it exactly:
    // output that does not fit fails, and shorter output is also treated as damage.
    std::string body(asset->served_size, '\0');
    size_t decoded_size = body.size();
    BrotliDecoderResult result = BrotliDecoderDecompress(asset->compressed.size(),
        reinterpret_cast<uint8_t const*>(asset->compressed.data()), &decoded_size,
        reinterpret_cast<uint8_t*>(body.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != body.size()) {
        finish_request(request, text_answer(500, "embedded file is damaged: " + lookup));
        return;
    }
    finish_request(request, { 200, std::string(mime_type_for(lookup)), std::move(body), {} });
}

// ---- local files ----

void serve_local_file(WebKitURISchemeRequest* request, std::string_view encoded_path)
{
    std::string method = method_of(request);
    if (method != "GET" && method != "HEAD") {
        finish_request(request, text_answer(405, "local files are read with GET"));
        return;
    }
    auto path = percent_decoded(encoded_path);
    // After decoding the path must be absolute, such as "/home/me/ride.mp4".
    if (!path || path->empty() || path->front() != '/') {
        finish_request(request, text_answer(400, "invalid local file path"));
        return;
    }
    // O_CLOEXEC keeps the descriptor out of any child process.
    int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int code = errno;
        // A missing file is 404; any other open failure, such as a denied permission, is 403 with
        // the system's text.
        finish_request(request, text_answer(code == ENOENT ? 404 : 403, os_error_text(code)));
        return;
    }
    struct stat info;
    // fstat checks the file actually opened, so the check and the read concern the same file;
    // folders and devices answer 404.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        finish_request(request, text_answer(404, "not a regular file"));
        return;
    }
    uint64_t size = static_cast<uint64_t>(info.st_size);
    HeaderList headers = request_headers(request);
    RangeRequest range = parse_byte_range(find_header(headers, "Range"), size);
    std::string type(mime_type_for(*path));
    HeaderList answer_headers { { "Accept-Ranges", "bytes" } };
    if (range.kind == RangeKind::Unsatisfiable) {
        close(fd);
        SchemeAnswer answer = text_answer(416, "range not satisfiable");
        answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        finish_request(request, std::move(answer));
        return;
    }
    uint64_t first = 0, length = size;
    int status = 200;
    // A partial range answers 206 and states it, as in "bytes 0-99/1000" for the first hundred
    // bytes of a 1000-byte file.
    if (range.kind == RangeKind::Partial) {
        first = range.range.first;
        length = range.range.length();
        status = 206;
        answer_headers.emplace_back("Content-Range",
            "bytes " + std::to_string(range.range.first) + "-" + std::to_string(range.range.last) + "/"
                + std::to_string(size));
    }
    // HEAD keeps the status and headers but streams zero bytes.
    if (method == "HEAD")
        length = 0;
    // The descriptor is handed to the range stream and not closed here.
    GInputStream* stream
        = fd_range_stream_new(fd, static_cast<goffset>(first), static_cast<goffset>(length));
    finish_request_with_stream(request, status, type, stream, static_cast<gint64>(length), answer_headers);
    g_object_unref(stream);
}

// ---- commands ----

// Reads the request body without blocking the main loop, then dispatches.
struct BodyRead {
    // Always made with new and owned by one unique_ptr: never copied.
    Application* app;
    // Referenced in start_body_read and released by the destructor.
    WebKitURISchemeRequest* request; // owned reference
    // Released by the destructor when present; null when the request carries no body.
    GInputStream* stream;            // owned, may be null
    std::string name;
    HeaderList headers;
    // Read into in place: its size is the space allocated, and only the first `filled` bytes hold
    // data until body_complete trims it.
    std::string body;
    size_t filled = 0;
    // The byte count of the latest read; a read returning fewer means the stream ended.
    size_t asked = 0;
    // Set for a request to the built-in account service instead of a command.
    account::LocalAccountStore* accounts = nullptr;

    // Runs whenever the owning unique_ptr drops, so each early return in the chain releases the
    // request and stream.
    ~BodyRead()
    {
        if (stream)
            g_object_unref(stream);
        g_object_unref(request);
    }
};

// The least a full buffer grows by: 1 MiB.
constexpr size_t read_chunk = 1 << 20;

// Final step of every body read, with `failure` set when reading or growing failed. Account
// requests answer a failure with 400 here; command requests report it through their resolver.
void body_complete(std::unique_ptr<BodyRead> read, std::optional<std::string> failure)
{
    Application& app = *read->app;
    if (read->accounts) {
        if (failure) {
            finish_request(read->request, text_answer(400, std::move(*failure)));
            return;
        }
        // The buffer is larger than the data; trimming to `filled` also empties it when nothing
        // was read.
        read->body.resize(read->filled);
        serve_local_account(app, *read->accounts, read->request, std::move(read->name), read->headers,
            std::move(read->body));
        return;
    }
    Resolver resolve = make_request_resolver(app, read->request);
    if (failure) {
        resolve(std::unexpected(std::move(*failure)));
        return;
    }
    read->body.resize(read->filled);
    auto type = find_header(read->headers, "Content-Type");
    // Parameters after the media type, such as a charset, still count as raw.
    bool raw = type && std::string_view(*type).starts_with("application/octet-stream");
    std::expected<std::variant<nlohmann::json, RawBodyRequest>, std::string> payload;
    HeaderList json_headers;
    if (raw) {
        payload = RawBodyRequest { std::move(read->body), std::move(read->headers) };
    } else if (read->body.empty()) {
        payload = nlohmann::json::object();
    } else {
        // Parsing without exceptions yields a discarded value on bad JSON, which becomes the
        // command's error.
        nlohmann::json arguments = nlohmann::json::parse(read->body, nullptr, false);
        if (arguments.is_discarded())
            payload = std::unexpected("invalid args for command " + read->name + ": the body is not valid JSON");
        else
            payload = std::move(arguments);
    }
    // A raw-body command sent JSON still reads its headers before refusing the body.
    if (!raw)
        json_headers = std::move(read->headers);
    // A raw payload carries its headers inside RawBodyRequest, so json_headers is empty for it.
    app.dispatch(std::move(read->name), std::move(payload), std::move(resolve), std::move(json_headers));
}

void read_more(std::unique_ptr<BodyRead> read);

void on_body_read(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes back the ownership read_more released before the asynchronous read.
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GError* error = nullptr;
    gsize got = 0;
    // On a read error the GError's text is copied before it is freed, and the read ends with that
    // failure.
    if (!g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &got, &error)) {
        std::string message = std::string("failed to read the request body: ") + error->message;
        g_error_free(error);
        body_complete(std::move(read), std::move(message));
        return;
    }
    read->filled += got;
    // Less than asked for: the body has ended.
    if (got < read->asked) {
        body_complete(std::move(read), std::nullopt);
        return;
    }
    // The space asked for was filled, so more may follow: grow and read again.
    read_more(std::move(read));
}

// Reads into the space left, which the Content-Length sizes for the whole
// body and one byte more, so a body of the announced length takes one read
// (on one thread hop where the stream reads synchronously) and is never copied.
void read_more(std::unique_ptr<BodyRead> read)
{
    try {
        if (read->filled == read->body.size()) {
            // Doubles the buffer or adds read_chunk, whichever is more: with 11 of 11 bytes filled
            // it grows to max(22, 1048587) = 1048587.
            size_t const grown = std::max(read->body.size() * 2, read->filled + read_chunk);
            // The new bytes are left unset rather than zeroed, since the read overwrites them.
            read->body.resize_and_overwrite(grown, [](char*, size_t size) { return size; });
        }
    } catch (std::bad_alloc const&) {
        // Allocation failures become an error answer instead of escaping into the GLib callback.
        body_complete(std::move(read), std::string("the request body is too large"));
        return;
    } catch (std::length_error const&) {
        body_complete(std::move(read), std::string("the request body is too large"));
        return;
    }
    read->asked = read->body.size() - read->filled;
    // Ownership travels through the callback's user data, and on_body_read wraps it again.
    BodyRead* raw = read.release();
    g_input_stream_read_all_async(raw->stream, raw->body.data() + raw->filled, raw->asked, G_PRIORITY_DEFAULT,
        nullptr, on_body_read, raw);
}

void start_body_read(Application& app, WebKitURISchemeRequest* request, std::string name,
    account::LocalAccountStore* accounts)
{
    std::unique_ptr<BodyRead> read(new BodyRead {
        &app, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), webkit_uri_scheme_request_get_http_body(request),
        std::move(name), request_headers(request), {}, 0, 0, accounts });
    if (auto length = find_header(read->headers, "Content-Length")) {
        uint64_t hint = 0;
        auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), hint);
        // Only a well-formed length below 2^32 presizes the buffer; a malformed or larger one is
        // ignored and the buffer grows as data arrives. The extra byte lets the read come back
        // short, so a body of exactly that length ends after one read: Content-Length 10 gives 11
        // bytes of space and a read of 10.
        if (error == std::errc() && hint < (uint64_t(1) << 32)) {
            try {
                read->body.resize_and_overwrite(static_cast<size_t>(hint) + 1, [](char*, size_t size) { return size; });
            } catch (std::bad_alloc const&) {
                body_complete(std::move(read), std::string("the request body is too large"));
                return;
            }
        }
    }
    // Without a body stream the request completes with no data, which a command receives as an
    // empty JSON object.
    if (!read->stream) {
        body_complete(std::move(read), std::nullopt);
        return;
    }
    read_more(std::move(read));
}

void start_command(Application& app, WebKitURISchemeRequest* request, std::string_view encoded_name)
{
    // Commands accept only POST; their name is the rest of the path, decoded once, and must not be
    // empty.
    if (method_of(request) != "POST") {
        finish_request(request, text_answer(405, "commands are sent with POST"));
        return;
    }
    auto name = percent_decoded(encoded_name);
    if (!name || name->empty()) {
        finish_request(request, text_answer(400, "invalid command name"));
        return;
    }
    // A null account store marks this as a command request rather than an account one.
    start_body_read(app, request, std::move(*name), nullptr);
}

// State for the scheme handler, alive until WebKit's destroy callback deletes it.
struct SchemeContext {
    Application& app;
    account::LocalAccountStore accounts;
};

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    SchemeContext& context = *static_cast<SchemeContext*>(data);
    Application& app = context.app;
    char const* uri = webkit_uri_scheme_request_get_uri(request);
    // Only URIs under this app's origin followed by '/' are answered; anything else is 404.
    if (!uri || !std::string_view(uri).starts_with(std::string(app_origin) + "/")) {
        finish_request(request, text_answer(404, "not found"));
        return;
    }
    // The URI keeps the page's percent-encoding; each route decodes once.
    std::string_view path = std::string_view(uri).substr(std::string_view(app_origin).size());
    // The query and fragment are cut off before routing.
    path = path.substr(0, path.find_first_of("?#"));
    // Routes are tried in this order. The file route keeps the prefix's final '/', so
    // "/__file/home/a.mp4" reads "/home/a.mp4"; the account route passes what follows
    // local_account_prefix, starting with its '/'.
    if (path.starts_with(command_prefix))
        start_command(app, request, path.substr(command_prefix.size()));
    else if (path.starts_with(std::string(local_account_prefix) + "/"))
        start_body_read(app, request, std::string(path.substr(std::string_view(local_account_prefix).size())),
            &context.accounts);
    else if (path.starts_with(file_prefix))
        serve_local_file(request, path.substr(file_prefix.size() - 1));
    else
        serve_asset(app, request, path);
}

}

void register_app_scheme(WebKitWebContext* context, Application& app)
{
    // The account store keeps its data in "local-account" inside the app data folder.
    auto* scheme_context = new SchemeContext { app, account::LocalAccountStore(app_data_dir() + "/local-account") };
    webkit_web_context_register_uri_scheme(context, app_scheme, on_scheme_request, scheme_context,
        [](gpointer data) { delete static_cast<SchemeContext*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

}
