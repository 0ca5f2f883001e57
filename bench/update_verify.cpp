// Update package verification (and install) against b2sum hashing the same
// file, in one run: the ratio of the two MB/s figures is what counts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "updater/install.h"
#include "updater/minisign.h"

namespace fs = std::filesystem;

namespace {

// A 256 MiB file, a fresh key pair and its detached signature. Both benchmarks share one instance,
// built on first use; its folder is removed at exit.
struct Package {
    fs::path dir;
    fs::path file;
    std::string signature;
    tl::updater::PublicKey key;
    size_t size = 256u << 20;

    Package()
    {
        // /dev/shm is memory-backed on Linux, so package reads come from memory when it exists.
        // The process id keeps concurrent runs apart.
        dir = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path())
            / ("tl-bench-update-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = dir / "tessaloom";
        {
            std::ofstream out(file, std::ios::binary);
            std::string chunk(1 << 20, '\0');
            // 256 chunks of 1 MiB. Each byte is (i × 131 + j × 7) mod 256, and 131 is odd, so no
            // two chunks are alike.
            for (size_t i = 0; i < size >> 20; ++i) {
                for (size_t j = 0; j < chunk.size(); ++j)
                    chunk[j] = char((i * 131 + j * 7) & 0xff);
                out.write(chunk.data(), std::streamsize(chunk.size()));
            }
        }
        std::string d = dir.string();
        // Makes a password-less key pair and signs the file with trusted comment version:1.0.0.
        // All output is discarded.
        std::system(("minisign -G -W -p " + d + "/k.pub -s " + d + "/k.key >/dev/null 2>&1 && minisign -S -s " + d
            + "/k.key -t version:1.0.0 -x " + d + "/p.minisig -m " + file.string() + " >/dev/null 2>&1")
                .c_str());
        std::ifstream sig(dir / "p.minisig"), pub(dir / "k.pub");
        std::stringstream s, p;
        s << sig.rdbuf();
        p << pub.rdbuf();
        signature = s.str();
        key = *tl::updater::parse_public_key(p.str());
    }
    ~Package() { fs::remove_all(dir); }
};

Package& package()
{
    static Package made;
    return made;
}

void verify_and_install(benchmark::State& state)
{
    Package& p = package();
    for (auto _ : state) {
        // Passes the same 1.0.0 the signing step put in the trusted comment, and installs into a
        // folder beside the package.
        auto installed = tl::updater::verify_and_install(p.key, p.signature, "1.0.0", p.file.string(), (p.dir / "app").string());
        if (!installed)
            state.SkipWithError(installed.error().c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.size));
}

void b2sum_peer(benchmark::State& state)
{
    Package& p = package();
    std::string command = "b2sum " + p.file.string() + " >/dev/null";
    // Each iteration starts a shell and b2sum, so process start-up is part of the peer's figure.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.size));
}

}

// Real time is used because b2sum works in a child process whose CPU time this process does not
// count. Five repetitions, aggregates only.
BENCHMARK(verify_and_install)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(b2sum_peer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK_MAIN();
