/*
 * Times writing a derived 200,000-sample track as JSON, once into a reused string and once as a
 * fresh string per call. Both benchmarks build the same synthetic track outside the timed loop and
 * report JSON bytes per second.
 */
#include "model/track_json.h"
#include "derive/derive_track.h"
#include "derive/geo.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

tl::Track derived_track(size_t count)
{
    tl::Track track;
    track.name = "Benchmark clip";
    track.source = tl::TrackSource::Gpmf;
    track.startUnix = 1.7e9;
    tl::LocalPlane plane(45, 7);
    for (size_t i = 0; i < count; ++i) {
        tl::Sample s;
        // Samples come every 1/18 s along a circle of radius 200 in the plane's units, at angle t
        // / 10. So 200,000 samples span about 11,111 s and many laps.
        s.t = static_cast<double>(i) / 18;
        double angle = 20 * s.t / 200;
        s.lat = plane.lat(200 * (1 - std::cos(angle)));
        s.lon = plane.lon(200 * std::sin(angle));
        s.ele = 300 + 5 * std::sin(angle);
        s.accel = tl::Vec3 { 2.0, 0.1 * std::sin(s.t), 9.8 };
        s.gyro = tl::Vec3 { 0.01, 0.02, 0.1 };
        s.extras.set("_camera_temp", 41.5);
        track.samples.push_back(s);
    }
    // Derivation runs once here, outside both timed loops.
    tl::derive_track(track, std::nullopt);
    return track;
}

void track_json_200k(benchmark::State& state)
{
    auto const track = derived_track(200'000);
    std::string out;
    for (auto _ : state) {
        // clear keeps the capacity, so after the first pass the writer appends into memory that
        // has already grown.
        out.clear();
        tl::write_track_json(track, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
    state.counters["json_MB"] = static_cast<double>(out.size()) / 1e6;
}

BENCHMARK(track_json_200k)->UseRealTime()->Unit(benchmark::kMillisecond);

// A fresh string per call, as the command answers.
void track_to_json_200k(benchmark::State& state)
{
    auto const track = derived_track(200'000);
    size_t bytes = 0;
    for (auto _ : state) {
        auto text = tl::track_to_json(track);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

BENCHMARK(track_to_json_200k)->UseRealTime()->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
