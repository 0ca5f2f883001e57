/*
 * Provides the "updater" plugin: check reads the update feed, and download_and_install fetches,
 * verifies and installs the release that check offered. Both run on detached threads and answer
 * through the call's resolver. A shared UpdaterState, guarded by its mutex, links them. Each check
 * that finds a newer release stores it under a fresh id, which the page must pass back as `rid`.
 * An atomic flag lets only one install run at a time, and progress events go to a page channel
 * while the download runs.
 */
#include "shell/plugins.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "base/os_error.h"
#include "net/http_client.h"
#include "net/service_hosts.h"
#include "shell/app_paths.h"
#include "updater/download.h"
#include "updater/feed.h"
#include "updater/install.h"
#include "updater/minisign.h"

namespace tl::shell {

namespace {

using nlohmann::json;

// The release the last check offered, kept for the install call that names it.
struct UpdaterState {
    // Guards `offered`, `offered_id` and `next_id`; `installing` is atomic and read outside the
    // lock.
    std::mutex lock;
    std::optional<updater::FeedRelease> offered;
    uint64_t offered_id = 0;
    uint64_t next_id = 1;
    std::atomic<bool> installing { false };
};

// A missing or non-string pubkey gives an empty string; parse_public_key then decides whether that
// is an error.
std::string configured_pubkey(Application& app)
{
    json const& settings = app.context().config.plugins;
    if (settings.contains("updater") && settings["updater"].contains("pubkey")
        && settings["updater"]["pubkey"].is_string())
        return settings["updater"]["pubkey"].get<std::string>();
    return {};
}

void check(std::shared_ptr<UpdaterState> state, PluginCall call)
{
    // The application is captured by pointer, so it must outlive this detached thread.
    std::thread([state, app = &call.app, resolve = std::move(call.resolve)] {
        HttpSettings settings;
        settings.total_timeout = std::chrono::seconds(30);
        // The feed reply is capped at 1 MiB and the whole request at 30 seconds.
        settings.max_body_bytes = 1024 * 1024;
        HttpClient client(settings);
        std::string const& endpoint = service_hosts().update_endpoint;
        auto answer = client.get(endpoint);
        if (!answer)
            return resolve(std::unexpected("cannot reach the update feed: " + answer.error()));
        if (answer->status != 200)
            return resolve(std::unexpected("the update feed answered " + std::to_string(answer->status)));
        std::string const& current = app->context().config.version;
        auto release = updater::read_feed(answer->body, current, updater::this_platform());
        if (!release)
            return resolve(std::unexpected(release.error()));
        // No newer release for this version and platform answers null, and the previous offer is
        // kept.
        if (!*release)
            return resolve(CommandAnswer::null());
        json metadata;
        {
            std::lock_guard guard(state->lock);
            state->offered = **release;
            // Each offer gets a new id, so a `rid` from an earlier check no longer matches after a
            // later one.
            state->offered_id = state->next_id++;
            metadata = { { "rid", state->offered_id }, { "version", (*release)->version },
                { "currentVersion", current }, { "date", (*release)->pub_date }, { "body", (*release)->notes } };
        }
        resolve(CommandAnswer::json(metadata));
    }).detach();
}

// Progress goes to the page at most every 100 ms; the chunk lengths still add
// up to the whole download.
class ProgressEvents {
public:
    ProgressEvents(Application& app, std::string channel)
        : m_app(app)
        , m_channel(std::move(channel))
    {
    }
    void send(char const* event, json data = json::object())
    {
        (void)m_app.emit(m_channel, { { "event", event }, { "data", std::move(data) } });
    }
    // Example: chunks of 4000 and 6000 bytes arriving within 100 ms of the last send are summed,
    // and the next one after the gap reports 10000 plus its own length.
    void progress(size_t length)
    {
        m_pending += length;
        auto now = std::chrono::steady_clock::now();
        if (now - m_last >= std::chrono::milliseconds(100))
            flush(now);
    }
    // Sends whatever has built up since the last event and restarts the 100 ms window.
    void flush(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now())
    {
        if (m_pending) {
            send("Progress", { { "chunkLength", m_pending } });
            m_pending = 0;
        }
        m_last = now;
    }

private:
    Application& m_app;
    std::string m_channel;
    uint64_t m_pending = 0;
    std::chrono::steady_clock::time_point m_last {};
};

std::expected<std::string, std::string> download_and_install(
    Application& app, updater::FeedRelease const& release, ProgressEvents& events)
{
    auto key = updater::parse_public_key(configured_pubkey(app));
    if (!key)
        return std::unexpected(key.error());
    std::string folder = app_cache_dir() + "/updates";
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::string temp = folder + "/download-XXXXXX";
    // mkostemp replaces the XXXXXX in `temp` in place, so `temp` then names the created file used
    // for verifying and unlinking.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected("cannot store the update package: " + last_os_error_text());
    updater::DownloadEvents callbacks {
        [&](std::optional<uint64_t> length) {
            json data = json::object();
            if (length)
                data["contentLength"] = *length;
            events.send("Started", data);
        },
        [&](size_t length) { events.progress(length); },
    };
    // The descriptor is closed right after the download, before the file is read by name for
    // verifying.
    auto downloaded = updater::download_to(release.url, fd, updater::DownloadLimits {}, callbacks);
    ::close(fd);
    events.flush();
    std::expected<std::string, std::string> installed = downloaded
        ? updater::verify_and_install(*key, release.signature, release.version, temp, updater::install_folder())
        : std::unexpected(downloaded.error());
    ::unlink(temp.c_str());
    // "Finished" is sent only after a successful install.
    if (installed)
        events.send("Finished");
    return installed;
}

void install(std::shared_ptr<UpdaterState> state, PluginCall call)
{
    std::string channel = call.args.value("onEvent", std::string());
    std::optional<updater::FeedRelease> release;
    {
        std::lock_guard guard(state->lock);
        // Only an unsigned `rid` equal to the latest offer selects the release; a stale, missing
        // or wrongly typed id fails the call.
        if (call.args.contains("rid") && call.args["rid"].is_number_unsigned()
            && call.args["rid"].get<uint64_t>() == state->offered_id)
            release = state->offered;
    }
    if (!release)
        return call.resolve(std::unexpected(std::string("no update is known; check for one first")));
    // exchange sets the flag and returns its old value, so a second concurrent install is refused
    // without waiting.
    if (state->installing.exchange(true))
        return call.resolve(std::unexpected(std::string("an update is being installed already")));
    std::thread([state, app = &call.app, channel, release = std::move(*release), resolve = std::move(call.resolve)] {
        // Events go to the page's `onEvent` channel, or "updater-progress" when none is given.
        ProgressEvents events(*app, channel.empty() ? "updater-progress" : channel);
        auto installed = download_and_install(*app, release, events);
        // On success, the installed path becomes the executable used for the next restart.
        if (installed)
            app->set_restart_executable(*installed);
        // The flag is cleared before resolving, so the page can start another install as soon as
        // it hears the outcome.
        state->installing = false;
        resolve(installed ? CommandResult(CommandAnswer::null()) : CommandResult(std::unexpected(installed.error())));
    }).detach();
}

}

Plugin updater_plugin()
{
    auto state = std::make_shared<UpdaterState>();
    Plugin plugin { "updater", {} };
    plugin.operations.emplace("check", [state](PluginCall call) { check(state, std::move(call)); });
    plugin.operations.emplace("download_and_install", [state](PluginCall call) { install(state, std::move(call)); });
    return plugin;
}

}
