/*
 * Streams one update package over HTTP(S) into a caller's file descriptor with libcurl, within
 * DownloadLimits. download_to sets up one easy handle and hands on_body a Transfer kept on its own
 * stack. On the first chunk, on_body checks the status and the announced length, then writes every
 * chunk and keeps the running total. Any refusal is left in Transfer::failure and aborts the
 * transfer, and download_to answers that message ahead of libcurl's own code.
 */
#include "updater/download.h"

#include "net/http_client.h"

#include <curl/curl.h>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace tl::updater {

namespace {

// Shared by download_to and on_body for one transfer; it lives on download_to's stack, so its
// references to the caller's limits and events stay valid for the whole perform.
struct Transfer {
    CURL* curl;
    int fd;
    DownloadLimits const& limits;
    DownloadEvents const& events;
    uint64_t written = 0;
    bool announced = false;
    std::string failure;
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    if (!transfer.announced) {
        transfer.announced = true;
        long status = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            transfer.failure = "the update server answered " + std::to_string(status);
            return CURL_WRITEFUNC_ERROR;
        }
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // A length of -1 means none was announced; only a known length above the cap is refused
        // this early.
        if (announced > 0 && uint64_t(announced) > transfer.limits.max_bytes) {
            transfer.failure = "the update package is too large";
            return CURL_WRITEFUNC_ERROR;
        }
        if (transfer.events.started)
            transfer.events.started(announced > 0 ? std::optional<uint64_t>(uint64_t(announced)) : std::nullopt);
    }
    // Checked on every chunk because an absent or false length is not caught above; with the 512
    // MiB default, 536,870,000 written plus a 16,384-byte chunk passes 536,870,912 and stops.
    if (transfer.written + length > transfer.limits.max_bytes) {
        transfer.failure = "the update package is too large";
        return CURL_WRITEFUNC_ERROR;
    }
    size_t done = 0;
    // Loops over short writes and retries after EINTR; a zero-byte write counts as failure so the
    // loop cannot spin.
    while (done < length) {
        ssize_t put = ::write(transfer.fd, data + done, length - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            transfer.failure = "cannot store the update package";
            return CURL_WRITEFUNC_ERROR;
        }
        done += size_t(put);
    }
    transfer.written += length;
    if (transfer.events.progress)
        transfer.events.progress(length);
    return length;
}

}

std::expected<uint64_t, std::string> download_to(
    std::string const& url, int fd, DownloadLimits const& limits, DownloadEvents const& events)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return std::unexpected(std::string("cannot start a download"));
    Transfer transfer { curl.get(), fd, limits, events };
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, http_user_agent);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects may only lead to https, though the first address may be http.
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, limits.stall_bytes_per_second);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.max_bytes));
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    CURLcode code = curl_easy_perform(curl.get());
    // Checked first because when on_body refuses, libcurl reports only a generic write error, and
    // this message says why.
    if (!transfer.failure.empty())
        return std::unexpected(transfer.failure);
    if (code == CURLE_FILESIZE_EXCEEDED)
        return std::unexpected(std::string("the update package is too large"));
    if (code != CURLE_OK)
        return std::unexpected(std::string("the update download failed: ") + curl_easy_strerror(code));
    // Checked again because a zero-byte body never calls on_body, so its status would otherwise go
    // unexamined.
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        return std::unexpected("the update server answered " + std::to_string(status));
    if (transfer.written == 0)
        return std::unexpected(std::string("the update package is empty"));
    return transfer.written;
}

}
