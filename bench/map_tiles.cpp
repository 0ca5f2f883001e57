// Map tiles: cached fetch_map_tile through the dispatcher, cold tiles from a
// loopback fake against curl fetching the same URLs over one connection, and
// the pruner's walk of a large cache (compare with `du -s` under farm-bench).
//
//   bench_map_tiles tiles [COUNT]     cached and cold figures, curl alongside
//   bench_map_tiles make-cache DIR N  N tile files under DIR/tiles
//   bench_map_tiles prune DIR         one pruner pass over DIR/tiles

#include "../tests/native/maps/fake_web.h"
#include "dispatch/dispatcher.h"
#include "maps/fetch_map_tile.h"
#include "maps/tile_pruner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

using namespace tl;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One command through the dispatcher, as the window sends it; waits for its answer.
CommandResult dispatch(AppState& app, nlohmann::json args)
{
    auto promise = std::make_shared<std::promise<CommandResult>>();
    auto future = promise->get_future();
    invoke_handler(app, CommandRequest { "fetch_map_tile", std::move(args), [promise](CommandResult r) { promise->set_value(std::move(r)); }, {} });
    return future.get();
}

nlohmann::json tile_args(uint32_t z, uint32_t x, uint32_t y)
{
    return { { "provider", "osm" }, { "z", z }, { "x", x }, { "y", y }, { "key", nullptr } };
}

int tiles(int count)
{
    std::string body = testing::png_bytes(std::string(20'000, 'x'));
    testing::FakeWeb web([&](testing::FakeRequest const&) { return testing::FakeReply { 200, body }; });
    std::string cache = std::filesystem::temp_directory_path() / ("tl-bench-tiles-" + std::to_string(getpid()));
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("TESSALOOM_OSM_TILES", web.base().c_str(), 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    AppState app;
    uint32_t const z = 14;

    // Cold, one at a time: every tile downloaded and stored.
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (!dispatch(app, tile_args(z, uint32_t(i), 1)))
            return 1;
    }
    double sequential = seconds_since(start);

    // Cold, six in flight as the page keeps them.
    start = Clock::now();
    std::vector<std::future<CommandResult>> flight;
    for (int i = 0; i < count; ++i) {
        flight.push_back(std::async(std::launch::async, [&, i] { return dispatch(app, tile_args(z, uint32_t(i), 2)); }));
        if (flight.size() == 6) {
            flight.front().get();
            flight.erase(flight.begin());
        }
    }
    for (auto& f : flight)
        f.get();
    double six_wide = seconds_since(start);

    // The transfers alone, through the same client, nothing stored.
    start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (!http_client().get(web.base() + "/" + std::to_string(z) + "/" + std::to_string(i) + "/4.png"))
            return 1;
    }
    double transfers = seconds_since(start);

    // curl over one connection, the same URLs, bodies thrown away.
    std::string list = cache + "/urls.txt";
    {
        std::ofstream out(list);
        for (int i = 0; i < count; ++i)
            out << "url = \"" << web.base() << "/" << z << "/" << i << "/3.png\"\noutput = \"/dev/null\"\n";
    }
    start = Clock::now();
    std::string curl = "curl -s --config " + list;
    if (std::system(curl.c_str()) != 0)
        return 1;
    double curl_seconds = seconds_since(start);

    // Cached: the same tile again and again through the dispatcher.
    std::vector<double> cached;
    for (int i = 0; i < 2000; ++i) {
        auto t = Clock::now();
        dispatch(app, tile_args(z, 0, 1));
        cached.push_back(seconds_since(t) * 1e6);
    }
    std::vector<double> direct;
    for (int i = 0; i < 2000; ++i) {
        auto t = Clock::now();
        (void)fetch_map_tile({ "osm", z, 0, 1, {} }, service_hosts(), http_client());
        direct.push_back(seconds_since(t) * 1e6);
    }

    std::printf("cold tiles, one at a time: %.0f tiles/s (%d tiles of %zu bytes)\n", count / sequential, count, body.size());
    std::printf("cold tiles, six in flight: %.0f tiles/s\n", count / six_wide);
    std::printf("transfers alone, in a row: %.0f tiles/s\n", count / transfers);
    std::printf("curl, one connection:      %.0f tiles/s\n", count / curl_seconds);
    std::printf("ratio ours/curl: one at a time %.2f, six in flight %.2f, transfers alone %.2f\n", curl_seconds / sequential,
        curl_seconds / six_wide, curl_seconds / transfers);
    std::printf("connections the fake accepted: %zu (curl's one included)\n", web.connection_count());
    std::printf("cached fetch_map_tile through the dispatcher: median %.1f us; the function alone: %.1f us\n",
        median(cached), median(direct));
    std::filesystem::remove_all(cache);
    return 0;
}

int make_cache(std::string const& root, int count)
{
    std::string body(12'000, 't');
    for (int i = 0; i < count; ++i) {
        std::string folder = root + "/tiles/osm/15/" + std::to_string(i / 100);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + std::to_string(i % 100) + ".png", std::ios::binary) << body;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "tiles";
    if (mode == "tiles")
        return tiles(argc > 2 ? std::atoi(argv[2]) : 1000);
    if (mode == "make-cache" && argc > 3)
        return make_cache(argv[2], std::atoi(argv[3]));
    if (mode == "prune" && argc > 2) {
        std::printf("%llu bytes left\n", static_cast<unsigned long long>(prune_tile_cache(std::string(argv[2]) + "/tiles")));
        return 0;
    }
    std::fprintf(stderr, "usage: bench_map_tiles tiles [COUNT] | make-cache DIR N | prune DIR\n");
    return 2;
}
