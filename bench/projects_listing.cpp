// The projects home's listing of 1,000 project folders and one watch-folder
// scan of 5,000 files, answers included; the aims are 100 ms and 50 ms.
#include "projects/list_projects.h"
#include "projects/scan_watch_dir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <stdlib.h>

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tl-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    void put(std::string const& name, size_t bytes) const { std::ofstream(path + "/" + name) << std::string(bytes, 'x'); }
};

// Saved projects as the home makes them: a folder with the project file and
// its thumbnail, now and then an export beside them.
void list_projects_1000_folders(benchmark::State& state)
{
    Folder folder;
    for (int i = 0; i < 1000; ++i) {
        std::string name = "Ride " + std::to_string(i);
        std::filesystem::create_directory(folder.path + "/" + name);
        folder.put(name + "/" + name + ".overlay.json", 2000);
        folder.put(name + "/thumbnail.jpg", 100);
        if (i % 10 == 0)
            folder.put(name + "/export.mp4", 10);
    }
    size_t answer = 0;
    for (auto _ : state) {
        auto listed = tl::list_projects(folder.path);
        answer = tl::project_entries_json(*listed).size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer_kB"] = double(answer) / 1000;
}

// A camera card's worth of clips and activities among other files.
void scan_watch_dir_5000_files(benchmark::State& state)
{
    Folder folder;
    char const* endings[] = { ".fit", ".GPX", ".MP4", ".mov", ".jpg", ".txt", ".LRV", ".THM" };
    for (int i = 0; i < 5000; ++i)
        folder.put("GX" + std::to_string(100000 + i) + endings[i % 8], 16);
    size_t answer = 0;
    for (auto _ : state) {
        auto scanned = tl::scan_watch_dir(folder.path);
        answer = tl::watch_entries_json(*scanned).size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer_kB"] = double(answer) / 1000;
}

}

BENCHMARK(list_projects_1000_folders)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(scan_watch_dir_5000_files)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
