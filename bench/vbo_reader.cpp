/*
 * Measures the VBO reader's throughput on two real fixture files. Each fixture is read once,
 * outside the timed loop. Each iteration parses the whole buffer under the fixture's relative
 * path, and bytes processed are iterations times file size, giving MB/s. A missing fixture or a
 * parse error skips the benchmark. bench_vbo fixes the reader, so each capture names only a file.
 */
#include "parse/readers.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_bench_fixture(std::string const& relative)
{
    std::ifstream in(std::string(TESSALOOM_FIXTURES) + "/" + relative, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// MB/s of input for one reader over one real file.
using Reader = tl::ParseResult<tl::Track> (*)(std::filesystem::path const&, std::string_view);

void reader_throughput(benchmark::State& state, Reader reader, char const* relative)
{
    auto bytes = read_bench_fixture(relative);
    if (bytes.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    for (auto _ : state) {
        auto track = reader(relative, bytes);
        if (!track) {
            state.SkipWithError(track.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(track->samples.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void bench_vbo(benchmark::State& state, char const* relative) { reader_throughput(state, &tl::parse_vbo, relative); }

BENCHMARK_CAPTURE(bench_vbo, lap_timer_10hz, "vbo/racechrono-export_p2p_japanese.vbo");
BENCHMARK_CAPTURE(bench_vbo, vbox3i_100hz, "vbo/vbox3i_imu_100hz_latin1.vbo");
BENCHMARK_MAIN();
