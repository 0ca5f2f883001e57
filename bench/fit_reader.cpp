// FIT reader throughput on the largest real fixture (target >= 100 MB/s).

#include "parse/readers.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Picks the largest .fit file in the fixtures' fit folder; a tie keeps the first met, and a folder
// with none returns an empty path.
std::filesystem::path largest_fit()
{
    std::filesystem::path best;
    uintmax_t best_size = 0;
    for (auto const& entry : std::filesystem::directory_iterator(std::filesystem::path(TESSALOOM_FIXTURES) / "fit")) {
        if (entry.path().extension() == ".fit" && entry.file_size() > best_size) {
            best = entry.path();
            best_size = entry.file_size();
        }
    }
    return best;
}

void parse_largest_fit(benchmark::State& state)
{
    auto path = largest_fit();
    std::ifstream in(path, std::ios::binary);
    // The whole file is read once, outside the timed loop, so only parsing is timed.
    std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    // A missing fixture or an empty file leaves no bytes, and the run is skipped.
    if (bytes.empty()) {
        state.SkipWithError("no FIT fixture");
        return;
    }
    for (auto _ : state) {
        auto track = tl::parse_fit(path, bytes);
        if (!track) {
            state.SkipWithError(track.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(track->samples.data());
    }
    // The file size per iteration gives a bytes-per-second rate comparable with the MB/s target.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetLabel(path.filename().string());
}

}

BENCHMARK(parse_largest_fit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
