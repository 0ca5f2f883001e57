// Opening a clip costs its metadata and telemetry, not its size: the same
// HERO11 telemetry in a 4 MiB clip and in a sparse 8 GiB clip whose payloads
// lie past 4 GiB behind a 64-bit mdat, with moov at the end.

#include "../backend/tests/gpmf/fixtures.h"
#include "../backend/tests/gpmf/mp4_builder.h"
#include "parse/readers.h"

#include <benchmark/benchmark.h>

namespace {

void open_clip(benchmark::State& state)
{
    tl::test::TempDir dir;
    auto const payloads = tl::test::split_payloads(tl::test::read_fixture("hero11_gps5+gps9_gpmd-track.raw"));
    uint64_t const mdat_size = uint64_t(state.range(0)) << 20;
    auto const path = tl::test::write_sparse_clip(dir.path() / "clip.mp4", payloads, mdat_size);
    if (path.empty()) {
        state.SkipWithError("cannot write the clip");
        return;
    }
    size_t samples = 0;
    for (auto _ : state) {
        auto file = tl::InputFile::open(path);
        auto track = tl::parse_gpmf(*file, "clip");
        samples = track ? track->samples.size() : 0;
        benchmark::DoNotOptimize(track);
    }
    state.counters["samples"] = double(samples);
    state.SetLabel(std::to_string(mdat_size >> 20) + " MiB mdat");
}
BENCHMARK(open_clip)->Arg(4)->Arg(8192)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
