/*
 * Tests prune_tile_cache and collect_tile_files on temp folders filled with sparse files of chosen
 * sizes and times. The pruner sums entry sizes and, while over TILE_CACHE_LIMIT_BYTES, deletes the
 * oldest first, with walk order breaking ties. It returns the remaining total and keeps folders.
 * Symbolic links are entries of their own, counted at their own size and never followed.
 */
#include "files/temp_folder.h"
#include "maps/tile_pruner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tl;
using tl::testing::TempFolder;

namespace {

// A sparse file of `size` bytes written at `seconds` after the epoch.
void make_file(std::string const& path, uint64_t size, time_t seconds)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    // ftruncate sets the size without writing data, so even a file of twice the limit costs almost
    // no disk.
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    // Sets both access and modification time to the given second.
    timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

bool exists(std::string const& path)
{
    struct stat info;
    // lstat checks the entry itself, so a link counts as existing whatever it points at.
    return ::lstat(path.c_str(), &info) == 0;
}

uint64_t const limit = TILE_CACHE_LIMIT_BYTES;

}

TEST(TilePruner, leaves_a_cache_of_exactly_the_limit_alone)
{
    TempFolder tiles;
    make_file(tiles.path("osm/1/0/0.png"), limit - 100, 1000);
    make_file(tiles.path("osm/1/0/1.png"), 100, 500);
    // 524,288,000 = 500 × 1024 × 1024. The two files add up to exactly that, so nothing is
    // deleted.
    EXPECT_EQ(limit, 524'288'000u);
    EXPECT_EQ(prune_tile_cache(tiles.root()), limit);
    EXPECT_TRUE(exists(tiles.path("osm/1/0/1.png")));
}

TEST(TilePruner, deletes_oldest_first_until_the_limit_holds)
{
    TempFolder tiles;
    // The total is limit - 100 + 60 + 41 = limit + 1. Deleting the oldest file (60 bytes, time
    // 1000) leaves limit - 59.
    make_file(tiles.path("osm/1/0/0.png"), limit - 100, 3000);
    make_file(tiles.path("osm/1/1/0.png"), 60, 1000);
    make_file(tiles.path("osm/1/1/1.png"), 41, 2000);
    // One byte over the limit: the oldest goes, and that is enough.
    EXPECT_EQ(prune_tile_cache(tiles.root()), limit - 100 + 41);
    EXPECT_FALSE(exists(tiles.path("osm/1/1/0.png")));
    EXPECT_TRUE(exists(tiles.path("osm/1/1/1.png")));
    EXPECT_TRUE(exists(tiles.path("osm/1/0/0.png")));
    EXPECT_TRUE(std::filesystem::is_directory(tiles.path("osm/1/1"))) << "folders stay";
}

TEST(TilePruner, breaks_ties_in_walk_order_and_never_follows_links)
{
    TempFolder tiles;
    TempFolder outside;
    make_file(outside.path("big.bin"), limit * 2, 10);
    make_file(tiles.path("a/big.png"), limit - 400, 5000);
    make_file(tiles.path("a/b/one.png"), 300, 100);
    make_file(tiles.path("a/b/two.png"), 300, 100);
    ASSERT_EQ(::symlink(outside.path("big.bin").c_str(), tiles.path("a/link.png").c_str()), 0);
    ASSERT_EQ(::symlink(outside.root().c_str(), tiles.path("a/folder-link").c_str()), 0);

    auto walked = collect_tile_files(tiles.root());
    EXPECT_EQ(walked.size(), 5u) << "both links are entries of their own";
    std::vector<std::string> same_time;
    uint64_t links = 0;
    for (auto const& entry : walked) {
        // Times come back in nanoseconds: 100 s × 10^9 = 100,000,000,000.
        if (entry.modified == 100'000'000'000)
            same_time.push_back(entry.path);
        if (entry.path.ends_with("link.png") || entry.path.ends_with("folder-link"))
            links += entry.size;
    }
    ASSERT_EQ(same_time.size(), 2u);
    // The links add their own small sizes, not the doubled-limit target's, so the outside file
    // can't trigger deletion.
    ASSERT_LT(links, 100u) << "the links count with their own small sizes";

    // Over by 200 plus the links: the first of the two equal times the walk
    // met is enough.
    prune_tile_cache(tiles.root());
    EXPECT_FALSE(exists(same_time[0]));
    EXPECT_TRUE(exists(same_time[1]));
    EXPECT_TRUE(exists(tiles.path("a/big.png")));
    EXPECT_TRUE(exists(outside.path("big.bin")));
}

TEST(TilePruner, tolerates_a_missing_folder)
{
    TempFolder tiles;
    // A missing folder gives a total of 0 and no entries, not an error.
    EXPECT_EQ(prune_tile_cache(tiles.path("none")), 0u);
    EXPECT_TRUE(collect_tile_files(tiles.path("none")).empty());
}
