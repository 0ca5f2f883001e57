#include "derive/derive_track.h"
#include "derive/geo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

// A camera-like recording: 200,000 samples at 18 Hz round a 200 m circle
// with elevation, accelerometer and gyro, no speed or distance of its own.
tl::Track camera_track(size_t count)
{
    tl::Track track;
    track.source = tl::TrackSource::Gpmf;
    tl::LocalPlane plane(45, 7);
    double radius = 200, speed = 20;
    track.samples.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        tl::Sample s;
        s.t = static_cast<double>(i) / 18;
        double angle = speed * s.t / radius;
        s.lat = plane.lat(radius * (1 - std::cos(angle)));
        s.lon = plane.lon(radius * std::sin(angle));
        s.ele = 300 + 5 * std::sin(angle);
        s.accel = tl::Vec3 { 2.0, 0.1 * std::sin(s.t), 9.8 };
        s.gyro = tl::Vec3 { 0.01, 0.02, speed / radius };
        s.temp = 30;
        track.samples.push_back(s);
    }
    return track;
}

void derive_200k(benchmark::State& state)
{
    auto const input = camera_track(200'000);
    // Timed by hand: the copy of the input and its release are not derivation.
    for (auto _ : state) {
        tl::Track track = input;
        auto start = std::chrono::steady_clock::now();
        tl::derive_track(track, std::nullopt);
        benchmark::DoNotOptimize(track.laps.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.samples.size()));
}

BENCHMARK(derive_200k)->UseManualTime()->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
