/*
 * Measures each text reader's throughput on real fixture files. The file is read once, outside the
 * timed loop. Each iteration then parses the whole in-memory buffer, with the fixture's relative
 * path as the name. Bytes processed are iterations times file size, so the library reports MB/s. A
 * missing or empty fixture, or a parse error, skips the benchmark with a message instead of timing
 * it.
 */
#include "parse/readers.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>
#include <string>

static std::string read_bench_fixture(std::string const& relative)
{
    std::ifstream in(std::string(TESSALOOM_FIXTURES) + "/" + relative, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// MB/s of input for one reader over one real file.
using Reader = tl::ParseResult<tl::Track> (*)(std::filesystem::path const&, std::string_view);

static void reader_throughput(benchmark::State& state, Reader reader, char const* relative)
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
        // Keeps the parsed samples observable, so the parse is not optimized away.
        benchmark::DoNotOptimize(track->samples.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}


BENCHMARK_CAPTURE(reader_throughput, gpx_strava_run, &tl::parse_gpx, "gpx/strava_run_gpxx-temperature+gpxdata-cadence.gpx");
BENCHMARK_CAPTURE(reader_throughput, gpx_lake, &tl::parse_gpx, "gpx/cerknicko-jezero.gpx");
BENCHMARK_CAPTURE(reader_throughput, csv_aim, &tl::parse_csv, "csv/aim-rs2_yamahaR6_imola_10hz.csv");
BENCHMARK_CAPTURE(reader_throughput, csv_racechrono_v3, &tl::parse_csv, "csv/rc-v3_pro913_tianma_lap9_obd.csv");
BENCHMARK_CAPTURE(reader_throughput, vbo_lap_timer_10hz, &tl::parse_vbo, "vbo/racechrono-export_p2p_japanese.vbo");
BENCHMARK_CAPTURE(reader_throughput, vbo_vbox3i_100hz, &tl::parse_vbo, "vbo/vbox3i_imu_100hz_latin1.vbo");
BENCHMARK_MAIN();
