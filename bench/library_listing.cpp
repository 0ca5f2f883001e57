// Listing and saving library items: the lister against parsing every file
// into a value and writing the answer from it, which it replaced.
#include "files/atomic_write.h"
#include "library/library_items.h"
#include "library/library_json.h"
#include "library/list_json_dir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <dirent.h>
#include <stdlib.h>

namespace {

using Json = nlohmann::json;

// A gauge-like entry grown to about `bytes` of pretty text.
Json entry(std::string const& id, size_t bytes)
{
    // A fixed gauge description whose size only the timeline keyframes below change.
    Json gauge = {
        { "kind", "speedometer" }, { "variant", "mini" }, { "title", "Speed" },
        { "layout", { { "x", 0.4 }, { "y", 0.4 }, { "w", 0.16 }, { "h", 0.12 }, { "z", 0 }, { "locked", false } } },
        { "style", { { "value", { { "family", "Inter Variable" }, { "size", 0.42 }, { "weight", 650 }, { "color", "#ffffff" } } } } },
        { "value", { { "field", "speed" }, { "unit", "kmh" }, { "decimals", 1 }, { "smoothing", 3 } } },
    };
    Json item = { { "id", id }, { "name", "Speed" }, { "gauge", gauge }, { "frame", { { "width", 1920 }, { "height", 1080 } } } };
    Json keys = Json::array();
    // Keyframes are added one per pass until the pretty text reaches bytes; the loop body never
    // runs if the base item is already that long.
    for (int i = 0; library_json_text(item, tl::JsonLayout::Pretty)->size() < bytes; ++i) {
        keys.push_back({ { "t", i * 0.5 }, { "v", i % 7 }, { "ease", "easeInOut" }, { "id", "kf_" + std::to_string(i) } });
        // The whole timeline is rebuilt from keys each pass, so after pass i it holds i + 1
        // keyframes.
        item["gauge"]["timeline"] = { { "enabled", true }, { "clips", { { { "start", 0 }, { "end", 30 }, { "channels", { { "opacity", { { "keys", keys } } } } } } } } };
    }
    return item;
}

// A fresh temporary directory holding count copies of one entry, each with its own id and file
// name, in the given layout; the destructor deletes the directory and its contents.
struct Folder {
    std::string path;
    Folder(size_t count, size_t bytes, tl::JsonLayout layout)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tl-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        // Built once and copied, since growing an entry reformats it on every keyframe.
        auto const item = entry("x", bytes);
        for (size_t i = 0; i < count; ++i) {
            Json copy = item;
            copy["id"] = "lib.g_" + std::to_string(i);
            std::ofstream(path + "/lib.g_" + std::to_string(i) + ".json") << *library_json_text(copy, layout);
        }
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// What a lister that builds values would do: parse each file, write the array.
std::string list_by_values(std::string const& folder)
{
    Json list = Json::array();
    DIR* dir = ::opendir(folder.c_str());
    // readdir order is unspecified, so the array order can vary between runs; names not ending in
    // .json, including . and .., are skipped.
    while (dirent const* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (!name.ends_with(".json"))
            continue;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The non-throwing parse turns invalid JSON into a discarded value, and only objects are
        // kept.
        auto value = Json::parse(text, nullptr, false);
        if (value.is_object())
            list.push_back(std::move(value));
    }
    ::closedir(dir);
    return list.dump();
}

// The folder is built before the loop, so writing the files is not timed; answer keeps the last
// response size for answer_kB.
void run_lister(benchmark::State& state, size_t count, size_t bytes, tl::JsonLayout layout, bool by_values)
{
    Folder folder(count, bytes, layout);
    size_t answer = 0;
    for (auto _ : state) {
        if (by_values) {
            answer = list_by_values(folder.path).size();
        } else {
            auto listed = tl::respond_json_list(tl::list_json_dir(folder.path));
            answer = listed->body.size();
        }
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer_kB"] = double(answer) / 1000;
}

void gauges_1000x5k(benchmark::State& s) { run_lister(s, 1000, 5000, tl::JsonLayout::Pretty, false); }
void gauges_1000x5k_by_values(benchmark::State& s) { run_lister(s, 1000, 5000, tl::JsonLayout::Pretty, true); }
void drafts_1000x50k(benchmark::State& s) { run_lister(s, 1000, 50000, tl::JsonLayout::Compact, false); }
void drafts_1000x50k_by_values(benchmark::State& s) { run_lister(s, 1000, 50000, tl::JsonLayout::Compact, true); }

// A layout of twelve gauges is about twelve gauge entries.
void profiles_100x12(benchmark::State& s) { run_lister(s, 100, 12 * 5000, tl::JsonLayout::Pretty, false); }

void save_50k(benchmark::State& state)
{
    // An empty temporary folder becomes XDG_DATA_HOME for the save runs.
    Folder folder(0, 0, tl::JsonLayout::Compact);
    ::setenv("XDG_DATA_HOME", folder.path.c_str(), 1);
    auto const item = entry("draft_bench", 50000);
    // Each iteration saves the same 50 kB item under the same id.
    for (auto _ : state)
        benchmark::DoNotOptimize(tl::save_library_item(tl::Library::Drafts, item));
}

}

// Each case runs five repetitions and reports only their aggregate statistics.
BENCHMARK(gauges_1000x5k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(gauges_1000x5k_by_values)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(drafts_1000x50k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(drafts_1000x50k_by_values)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(profiles_100x12)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(save_50k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
