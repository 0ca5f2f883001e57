/*
 * Checks list_projects and scan_watch_dir on real temporary trees, both directly and through the
 * dispatcher. list_projects yields the loose project files in a folder. For each visible
 * sub-folder one level down, it yields the newest project file with that folder and its thumbnail.
 * scan_watch_dir yields visible regular activity and video files with size and modification time.
 * Both report times in milliseconds and fail with the system's error text.
 */
#include "dispatch/call.h"
#include "projects/list_projects.h"
#include "projects/project_paths.h"
#include "projects/scan_watch_dir.h"
#include "project_folder.h"

#include <gtest/gtest.h>

#include <map>

using namespace tl;
using namespace tl::testing;

namespace {

using Json = nlohmann::json;

// What the first test compares per file; the file path itself is the map key.
struct Listed {
    std::optional<std::string> folder;
    std::optional<std::string> thumbnail;
    double mtime_ms;
    bool operator==(Listed const&) const = default;
};

// Keys entries by file; a second entry for the same file fails the test, so duplicates cannot hide
// in the map.
std::map<std::string, Listed> by_file(std::vector<ProjectEntry> const& entries)
{
    std::map<std::string, Listed> files;
    for (auto const& e : entries)
        EXPECT_TRUE(files.emplace(e.file, Listed { e.folder, e.thumbnail, e.mtime_ms }).second) << e.file;
    return files;
}

}

TEST(ListProjects, finds_loose_files_and_project_folders_one_level_deep)
{
    TempFolder p;
    // Writes a project file and sets its modification time to the given seconds and nanoseconds.
    auto put = [&](std::string const& name, time_t seconds, long ns = 0) {
        write_file(p.path(name), "{}");
        set_mtime(p.path(name), seconds, ns);
    };
    // Some of these are directories named like files, such as x.overlay.json and
    // ThumbDir/thumbnail.jpg, which must not be taken as a project or a thumbnail.
    for (auto const* dir : { "Two", "Equal", "ThumbOnly", "ThumbDir", "ThumbDir/thumbnail.jpg", "Deep", "Deep/sub",
             "x.overlay.json", ".git", "Hidden", "Linked" })
        std::filesystem::create_directory(p.path(dir));
    // The nanoseconds add a fraction to the milliseconds: 1700000000 s and 123456789 ns give about
    // 1700000000123.4568 ms.
    put("Ride.overlay.json", 1700000000, 123456789);
    put("CAPS.OVERLAY.JSON", 1600000000);
    put(".hidden.overlay.json", 1600000000);
    put("notes.txt", 1600000000);
    // A time before the epoch is reported as 0.
    put("Old.overlay.json", -100);
    put("Two/a.overlay.json", 1600000000);
    put("Two/b.overlay.json", 1600000500);
    write_file(p.path("Two/thumbnail.jpg"), "jpg");
    put("Equal/one.overlay.json", 1600000000);
    put("Equal/two.overlay.json", 1600000000);
    write_file(p.path("ThumbOnly/thumbnail.jpg"), "jpg");
    put("ThumbDir/t.overlay.json", 1600000000);
    put("Deep/sub/d.overlay.json", 1600000000);
    put(".git/g.overlay.json", 1600000000);
    put("Hidden/.h.overlay.json", 1600000000);
    put("Hidden/tmp.overlay.json.part", 1600000000);
    put("elsewhere.overlay.json", 1650000000);
    std::filesystem::create_symlink(p.path("elsewhere.overlay.json"), p.path("Linked/l.overlay.json"));
    // A symlinked folder is followed and listed under the link's own path; the dangling link is
    // skipped.
    std::filesystem::create_symlink(p.path("Two"), p.path("LinkToTwo"));
    std::filesystem::create_symlink(p.path("missing"), p.path("dangling.overlay.json"));
    std::filesystem::create_directory(p.path("Equal2"));
    put("Equal2/b.overlay.json", 1600000000);
    put("Equal2/a.overlay.json", 1600000000);

    auto listed = list_projects(p.root());
    ASSERT_TRUE(listed);
    // Answers the first project file in listing_order for a folder, the one expected when its
    // project files have equal times.
    auto first_of = [&](std::string const& folder) {
        for (auto const& name : listing_order(p.path(folder)))
            if (name.ends_with(".overlay.json"))
                return p.path(folder + "/" + name);
        return std::string();
    };
    // Two lists only b, the newer of its files. ThumbOnly has no project file and Deep's file is
    // two levels down. Hidden names, notes.txt and the .part file are left out.
    std::map<std::string, Listed> expected {
        { p.path("Ride.overlay.json"), { std::nullopt, std::nullopt, 1700000000123.4567 } },
        { p.path("CAPS.OVERLAY.JSON"), { std::nullopt, std::nullopt, 1600000000000 } },
        { p.path("Old.overlay.json"), { std::nullopt, std::nullopt, 0 } },
        { p.path("elsewhere.overlay.json"), { std::nullopt, std::nullopt, 1650000000000 } },
        { p.path("Two/b.overlay.json"), { p.path("Two"), p.path("Two/thumbnail.jpg"), 1600000500000 } },
        { p.path("LinkToTwo/b.overlay.json"), { p.path("LinkToTwo"), p.path("LinkToTwo/thumbnail.jpg"), 1600000500000 } },
        { first_of("Equal"), { p.path("Equal"), std::nullopt, 1600000000000 } },
        { first_of("Equal2"), { p.path("Equal2"), std::nullopt, 1600000000000 } },
        { p.path("ThumbDir/t.overlay.json"), { p.path("ThumbDir"), std::nullopt, 1600000000000 } },
        { p.path("Linked/l.overlay.json"), { p.path("Linked"), std::nullopt, 1650000000000 } },
    };
    EXPECT_EQ(by_file(*listed), expected);
    // Equal sizes also rule out entries beyond the expected ones.
    EXPECT_EQ(listed->size(), expected.size());
}

TEST(ListProjects, answers_keys_in_order_and_fails_with_the_systems_text)
{
    TempFolder p;
    std::filesystem::create_directory(p.path("Ride"));
    write_file(p.path("Ride/Ride.overlay.json"), "{}");
    write_file(p.path("Ride/thumbnail.jpg"), "jpg");
    set_mtime(p.path("Ride/Ride.overlay.json"), 1700000000, 500000000);
    AppState app;
    // Keys come in the order file, folder, thumbnail, mtimeMs, and the trailing slash on dir is
    // not doubled in the paths. 500000000 ns gives a whole 1700000000500 ms.
    EXPECT_EQ(json_of(call(app, "list_projects", Json { { "dir", p.root() + "/" } })),
        "[{\"file\":\"" + p.path("Ride/Ride.overlay.json") + "\",\"folder\":\"" + p.path("Ride") + "\",\"thumbnail\":\""
            + p.path("Ride/thumbnail.jpg") + "\",\"mtimeMs\":1700000000500}]");
    write_file(p.path("file"), "");
    EXPECT_EQ(error_of(call(app, "list_projects", Json { { "dir", p.path("missing") } })), "No such file or directory (os error 2)");
    EXPECT_EQ(error_of(call(app, "list_projects", Json { { "dir", p.path("file") } })), "Not a directory (os error 20)");
    std::filesystem::create_directory(p.path("Ride/empty"));
    EXPECT_EQ(json_of(call(app, "list_projects", Json { { "dir", p.path("Ride/empty") } })), "[]");
    // The length constructor keeps the embedded NUL, which is refused with its own message rather
    // than a system error.
    EXPECT_EQ(error_of(call(app, "list_projects", Json { { "dir", std::string("/tmp\0/x", 7) } })),
        "file name contained an unexpected NUL byte");
}

// Only top-level, non-hidden regular files ending .fit, .gpx, .mp4 or .mov in any letter case are
// listed; links, the FIFO, directories, .fits and a bare fit are not.
TEST(ScanWatchDir, lists_visible_regular_activity_and_video_files_without_following_links)
{
    TempFolder w;
    write_file(w.path("ride.FIT"), "12345");
    write_file(w.path("track.gpx"), "<gpx/>");
    write_file(w.path("clip.Mp4"), "");
    write_file(w.path("B.MOV"), "mov");
    write_file(w.path(".hidden.fit"), "x");
    write_file(w.path("notes.txt"), "x");
    write_file(w.path("ride.fits"), "x");
    write_file(w.path("fit"), "x");
    std::filesystem::create_directory(w.path("x.gpx"));
    std::filesystem::create_directory(w.path("sub"));
    write_file(w.path("sub/deep.fit"), "x");
    std::filesystem::create_symlink(w.path("ride.FIT"), w.path("link.fit"));
    std::filesystem::create_symlink(w.path("missing"), w.path("dangling.gpx"));
    ASSERT_EQ(::mkfifo(w.path("pipe.mp4").c_str(), 0600), 0);
    set_mtime(w.path("ride.FIT"), 1700000000, 250000000);
    // A negative time is reported as 0, as B.MOV's expected entry shows.
    set_mtime(w.path("B.MOV"), -1);

    auto scanned = scan_watch_dir(w.root());
    ASSERT_TRUE(scanned);
    std::map<std::string, std::pair<uint64_t, double>> found;
    for (auto const& e : *scanned)
        found[e.path] = { e.size, e.mtime_ms };
    // These files keep the time they were written, so their expected values are read back from the
    // file system.
    auto const track_ms = modified_ms(stat_of(w.path("track.gpx")));
    auto const clip_ms = modified_ms(stat_of(w.path("clip.Mp4")));
    std::map<std::string, std::pair<uint64_t, double>> expected {
        { w.path("ride.FIT"), { 5, 1700000000250 } },
        { w.path("track.gpx"), { 6, track_ms } },
        { w.path("clip.Mp4"), { 0, clip_ms } },
        { w.path("B.MOV"), { 3, 0 } },
    };
    EXPECT_EQ(found, expected);
    // A fresh file's time above 1.7e12 shows the value is in milliseconds, not seconds.
    EXPECT_GT(track_ms, 1.7e12);
}

TEST(ScanWatchDir, answers_keys_in_order_and_fails_with_the_systems_text)
{
    TempFolder w;
    write_file(w.path("a.fit"), "ab");
    set_mtime(w.path("a.fit"), 1700000000, 1000);
    AppState app;
    // 1000 ns adds 0.001 ms, printed as 1700000000000.001.
    EXPECT_EQ(json_of(call(app, "scan_watch_dir", Json { { "dir", w.root() } })),
        "[{\"path\":\"" + w.path("a.fit") + "\",\"size\":2,\"mtimeMs\":1700000000000.001}]");
    EXPECT_EQ(error_of(call(app, "scan_watch_dir", Json { { "dir", w.path("gone") } })), "No such file or directory (os error 2)");
    EXPECT_EQ(error_of(call(app, "scan_watch_dir", Json { { "dir", w.path("a.fit") } })), "Not a directory (os error 20)");
    // A non-string dir fails argument parsing; rfind at position 0 checks only the start of the
    // message.
    EXPECT_EQ(error_of(call(app, "scan_watch_dir", Json { { "dir", 3 } })).rfind("invalid args `dir` for command `scan_watch_dir`", 0), 0u);
}
