// Opening (reader + derivation) a wide file against the format's largest
// real file of the same size: thousands of columns or fields must cost
// about what ordinary rows cost (aim: within 3x of the real file's MB/s).
// The "narrow rows" series doubles the width at three rows: equal MB/s means
// the cost grows linearly with the width (once the rows outgrow the caches).

#include "derive/derive_track.h"
#include "parse/readers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Reader = tl::ParseResult<tl::Track> (*)(std::filesystem::path const&, std::string_view);

// Reads the largest file with the extension; ties keep the first found. A missing folder yields no
// entries, so the result is empty and open_file reports a missing fixture.
std::string largest_fixture(char const* folder, char const* extension)
{
    std::filesystem::path best;
    uintmax_t best_size = 0;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(std::filesystem::path(TESSALOOM_FIXTURES) / folder, error)) {
        if (entry.path().extension() == extension && entry.file_size() > best_size) {
            best = entry.path();
            best_size = entry.file_size();
        }
    }
    std::ifstream in(best, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Time and speed, then `width` channels no vocabulary knows, rows until `size`.
std::string wide_csv(size_t width, size_t size, size_t max_rows = SIZE_MAX)
{
    std::string text = "time,speed";
    for (size_t c = 0; c < width; ++c)
        text += ",probe " + std::to_string(c);
    text += '\n';
    // Size is checked before each row, so the text may overshoot it by one row. Passing SIZE_MAX
    // with max_rows 3 gives exactly three rows; with width 2, row 0 is 0.5,12.5,-3,1.25.
    for (size_t row = 0; row < max_rows && text.size() < size; ++row) {
        text += std::to_string(row) + ".5,12.5";
        for (size_t c = 0; c < width; ++c)
            text += c % 2 ? ",1.25" : ",-3";
        text += '\n';
    }
    return text;
}

std::string wide_vbo(size_t width, size_t size, size_t max_rows = SIZE_MAX)
{
    std::string text = "File created on 01/06/2024 at 10:00:00\n\n[column names]\ntime lat long velocity";
    for (size_t c = 0; c < width; ++c)
        text += " probe" + std::to_string(c);
    text += "\n\n[data]\n";
    for (size_t row = 0; row < max_rows && text.size() < size; ++row) {
        char time[32];
        // Builds hhmmss.00 from the row: row 3661 gives 110101.00, and hours cycle from 10 to 21.
        std::snprintf(time, sizeof time, "%02zu%02zu%02zu.00", 10 + row / 3600 % 12, row / 60 % 60, row % 60);
        text += std::string(time) + " +03042.07513 +00606.84064 036.000";
        for (size_t c = 0; c < width; ++c)
            text += c % 2 ? " 1.25" : " -3";
        text += '\n';
    }
    return text;
}

// Track points each carrying `width` extension values.
std::string wide_gpx(size_t width, size_t size)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                       "xmlns:x=\"urn:probe\"><trk><trkseg>\n";
    for (size_t point = 0; text.size() < size; ++point) {
        // Minutes and seconds stay two-digit, from 10 to 59: point 75 gives 10:11:35. The closing
        // tags come after the size check, so the text ends past size.
        text += "<trkpt lat=\"46." + std::to_string(100000 + point) + "\" lon=\"6.5\"><time>2024-06-01T10:"
            + std::to_string(10 + point / 60 % 50) + ":" + std::to_string(10 + point % 50) + "Z</time><extensions>";
        for (size_t c = 0; c < width; ++c)
            text += "<x:p" + std::to_string(c) + ">1.5</x:p" + std::to_string(c) + ">";
        text += "<x:hr>120</x:hr></extensions></trkpt>\n";
    }
    return text + "</trkseg></trk></gpx>\n";
}

// Appends size bytes, lowest first: put(out, 0x0102, 2) adds 0x02, then 0x01.
void put(std::string& out, uint64_t value, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        out.push_back(char(value >> (8 * i)));
}

// Developer fields described under `indexes` developer indexes (255 each),
// records carrying a time stamp and 254 of them, spread over the descriptions;
// or (`indexes` 0) sessions of 254 fields that each have sub-fields.
std::string wide_fit(unsigned indexes, size_t size)
{
    std::string out;
    // The 14-byte header. Its four zero bytes at offsets 4 to 7 are patched with the data size at
    // the end.
    out += char(14), out += char(0x20), put(out, 2195, 2), put(out, 0, 4), out += ".FIT", put(out, 0, 2);
    // Writes one definition: 0x20 joins the flag byte only when developer fields follow, and then
    // their count and triples are appended after the regular fields.
    auto define = [&](uint8_t local, uint16_t global, std::vector<std::array<uint8_t, 3>> const& fields,
                      std::vector<std::array<uint8_t, 3>> const& developer = {}) {
        out += char(0x40 | (developer.empty() ? 0 : 0x20) | local), out += char(0), out += char(0);
        put(out, global, 2);
        out += char(fields.size());
        for (auto const& f : fields)
            out.append(reinterpret_cast<char const*>(f.data()), 3);
        if (!developer.empty()) {
            out += char(developer.size());
            for (auto const& f : developer)
                out.append(reinterpret_cast<char const*>(f.data()), 3);
        }
    };
    // Sessions mode. Each second adds a local-3 message and a 255-field local-0 message, 6 + 1 + 4
    // + 1 + 253 × 4 = 1024 bytes in all; the + 2 leaves room for the final two bytes.
    if (indexes == 0) {
        std::vector<std::array<uint8_t, 3>> fields { { 253, 4, 0x86 }, { 5, 1, 0x00 } };
        fields.resize(255, { 10, 4, 0x86 }); // total_cycles: strides or strokes by sport
        define(0, 18, fields);
        define(3, 20, { { 253, 4, 0x86 }, { 3, 1, 0x02 } });
        for (uint32_t second = 0; out.size() + 2 < size; ++second) {
            out += char(3), put(out, 1'100'000'000 + second, 4), out += char(120);
            out += char(0), put(out, 1'100'000'000 + second, 4), out += char(second % 3);
            for (unsigned f = 2; f < 255; ++f)
                put(out, f, 4);
        }
    }
    define(1, 207, { { 3, 1, 0x02 } });
    define(2, 206, { { 0, 1, 0x02 }, { 1, 1, 0x02 }, { 2, 1, 0x02 }, { 3, 16, 0x07 } });
    // Each index gets one local-1 message, then 255 descriptions of 1 + 3 + 16 = 20 bytes with a
    // NUL-padded name. 16 indexes make 4080 descriptions.
    for (unsigned index = 0; index < indexes; ++index) {
        out += char(1), out += char(index);
        for (unsigned number = 0; number < 255; ++number) {
            out += char(2), out += char(index), out += char(number), out += char(0x84);
            std::string name = "probe_" + std::to_string(index) + "_" + std::to_string(number);
            name.resize(16, '\0');
            out += name;
        }
    }
    std::vector<std::array<uint8_t, 3>> developer;
    // Spreads fields as (f × 7) mod indexes, so with 16 indexes field 3 uses index 5. The indexes
    // test stops the loop before a modulo by zero.
    for (unsigned f = 0; indexes && f < 254; ++f)
        developer.push_back({ uint8_t(f), 2, uint8_t((f * 7) % indexes) });
    // Each record is 1 + 4 + 254 × 2 = 513 bytes. In sessions mode, no records follow.
    define(0, 20, { { 253, 4, 0x86 } }, developer);
    for (uint32_t second = 0; indexes && out.size() + 2 < size; ++second) {
        out += char(0);
        put(out, 1'100'000'000 + second, 4);
        for (unsigned f = 0; f < 254; ++f)
            put(out, 100 + f, 2);
    }
    // The size of everything after the header. The two bytes appended next are not counted.
    uint32_t data_size = uint32_t(out.size() - 14);
    for (unsigned i = 0; i < 4; ++i)
        out[4 + i] = char(data_size >> (8 * i));
    put(out, 0, 2);
    return out;
}

// Times the reader and derivation together on each iteration. The label gives the input size, so 3
// MiB shows as 3072 KiB.
void open_file(benchmark::State& state, Reader reader, char const* name, std::string const& bytes)
{
    if (bytes.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    for (auto _ : state) {
        auto track = reader(name, bytes);
        if (!track) {
            state.SkipWithError(track.error().display().c_str());
            return;
        }
        tl::derive_track(*track, std::nullopt);
        benchmark::DoNotOptimize(track->samples.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
    state.SetLabel(std::to_string(bytes.size() / 1024) + " KiB");
}

// The lambda captures the bytes by value, so each registered benchmark owns its input.
void add(std::string const& label, Reader reader, char const* name, std::string bytes)
{
    benchmark::RegisterBenchmark(label.c_str(), [=](benchmark::State& state) { open_file(state, reader, name, bytes); })
        ->Unit(benchmark::kMillisecond);
}

}

int main(int argc, char** argv)
{
    // Generated inputs take the real file's size so the MB/s figures compare. The narrow-rows
    // series fixes three rows and doubles the width.
    auto csv = largest_fixture("csv", ".csv");
    add("csv/real", &tl::parse_csv, "real.csv", csv);
    add("csv/wide_5000_columns", &tl::parse_csv, "wide.csv", wide_csv(5'000, csv.size()));
    add("csv/narrow_rows_30000_columns", &tl::parse_csv, "wide.csv", wide_csv(30'000, SIZE_MAX, 3));
    add("csv/narrow_rows_60000_columns", &tl::parse_csv, "wide.csv", wide_csv(60'000, SIZE_MAX, 3));
    add("csv/narrow_rows_120000_columns", &tl::parse_csv, "wide.csv", wide_csv(120'000, SIZE_MAX, 3));

    auto vbo = largest_fixture("vbo", ".vbo");
    add("vbo/real", &tl::parse_vbo, "real.vbo", vbo);
    add("vbo/wide_5000_columns", &tl::parse_vbo, "wide.vbo", wide_vbo(5'000, vbo.size()));
    add("vbo/narrow_rows_30000_columns", &tl::parse_vbo, "wide.vbo", wide_vbo(30'000, SIZE_MAX, 3));
    add("vbo/narrow_rows_60000_columns", &tl::parse_vbo, "wide.vbo", wide_vbo(60'000, SIZE_MAX, 3));
    add("vbo/narrow_rows_120000_columns", &tl::parse_vbo, "wide.vbo", wide_vbo(120'000, SIZE_MAX, 3));

    auto gpx = largest_fixture("gpx", ".gpx");
    add("gpx/real", &tl::parse_gpx, "real.gpx", gpx);
    add("gpx/wide_2000_extensions", &tl::parse_gpx, "wide.gpx", wide_gpx(2'000, gpx.size()));

    auto fit = largest_fixture("fit", ".fit");
    add("fit/real", &tl::parse_fit, "real.fit", fit);
    add("fit/wide_254_developer_fields_of_4080", &tl::parse_fit, "wide.fit", wide_fit(16, fit.size()));
    add("fit/wide_sessions_of_255_fields", &tl::parse_fit, "wide.fit", wide_fit(0, fit.size()));

    // Registration must finish before Initialize reads the flags and the run starts.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
