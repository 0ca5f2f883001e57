// GPMF payload decoding throughput on real camera tracks, and the whole
// reader (container, payloads, merge) on a clip of them.

#include "../backend/tests/gpmf/fixtures.h"
#include "../backend/tests/gpmf/mp4_builder.h"
#include "parse/gpmf/gpmf_merge.h"
#include "parse/readers.h"

#include <benchmark/benchmark.h>

namespace {

// DenseRange(0, 2) indexes these three fixtures, one benchmark case each.
char const* const TRACKS[] = {
    "hero8_gps5_grass_gpmd-track.raw",
    "hero11_gps5+gps9_gpmd-track.raw",
    "hero13_gps9-only_gpmd-track.raw",
};

void decode_payloads(benchmark::State& state)
{
    // Payloads are split once, outside the loop; bytes sums their sizes for the throughput figure.
    auto const payloads = tl::test::split_payloads(tl::test::read_fixture(TRACKS[state.range(0)]));
    size_t bytes = 0;
    for (auto const& p : payloads)
        bytes += p.size();
    // One accumulator whose lists keep their capacity: the figure is the
    // decoder's, not the allocator's.
    tl::GpmfAccumulator accumulator;
    for (auto _ : state) {
        // Resetting the anchor and clearing each list makes every pass decode from the same empty
        // state.
        accumulator.anchor.reset();
        accumulator.gps.clear(), accumulator.accel.clear(), accumulator.gyro.clear(), accumulator.camera_temp.clear();
        double start = 0;
        for (auto const& p : payloads) {
            // Each payload gets a start time advancing by 1.001 s and that duration, so payload n
            // starts at n × 1.001, the fourth at 3.003.
            tl::parse_gpmf_payload({ reinterpret_cast<uint8_t const*>(p.data()), p.size() }, start, 1.001, accumulator);
            start += 1.001;
        }
        benchmark::DoNotOptimize(accumulator.gps.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.SetLabel(TRACKS[state.range(0)]);
}
BENCHMARK(decode_payloads)->DenseRange(0, 2);

void parse_clip(benchmark::State& state)
{
    tl::test::TempDir dir;
    auto const payloads = tl::test::split_payloads(tl::test::read_fixture(TRACKS[state.range(0)]));
    // The clip is built and written once; each iteration reopens and parses it whole, so the
    // figure includes the container and merge work.
    auto const clip = tl::test::make_clip(payloads);
    auto const path = dir.file("clip.mp4", clip);
    for (auto _ : state) {
        auto file = tl::InputFile::open(path);
        auto track = tl::parse_gpmf(*file, "clip");
        benchmark::DoNotOptimize(track);
    }
    // Throughput counts the whole clip size, not only the payload bytes.
    state.SetBytesProcessed(int64_t(state.iterations() * clip.size()));
    state.SetLabel(TRACKS[state.range(0)]);
}
BENCHMARK(parse_clip)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
