/*
 * Tests the project name and path helpers on plain strings: recognising project files by their
 * ending, splitting a path into its last component and parent, component-wise containment, and
 * converting stat times to milliseconds. They also test unique_destination, which picks a free
 * name in a real temporary folder. Each table-driven test streams the failing input into its
 * message.
 */
#include "projects/project_paths.h"
#include "projects/unique_destination.h"
#include "project_folder.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::testing;

// A leading dot hides a name even when the ending matches. A bare ending with no stem is not a
// project. The ending matches in any case, and non-ASCII stems are allowed. The last case differs
// from a match only by a multibyte character where the final dot would be.
TEST(ProjectNames, a_project_file_is_a_visible_name_ending_in_the_project_ending_in_any_case)
{
    struct Case {
        char const* name;
        bool project;
    } const cases[] = {
        { "Ride.overlay.json", true },
        { "RIDE.OVERLAY.JSON", true },
        { "r.Overlay.Json", true },
        { "x.overlay.json", true },
        { ".overlay.json", false },
        { ".hidden.overlay.json", false },
        { "overlay.json", false },
        { "ride.json", false },
        { "ride.overlay.json.bak", false },
        { "", false },
        { "vélo.overlay.json", true },
        { "ride.overlay\xC3\xA9json", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_project_file(c.name), c.project) << c.name;
}

// A trailing slash or trailing "." is dropped before splitting, while ".." is not resolved, so
// "/p/.." gives an empty last component and parent "/p". A bare name and the empty path both have
// parent ".".
TEST(ProjectNames, last_component_and_parent_folder_read_the_path_as_written)
{
    struct Case {
        char const* path;
        char const* last;
        char const* parent;
    } const cases[] = {
        { "/p/Ride/Ride.overlay.json", "Ride.overlay.json", "/p/Ride" },
        { "/p/a.overlay.json/", "a.overlay.json", "/p" },
        { "/p/a.overlay.json/.", "a.overlay.json", "/p" },
        { "a.overlay.json", "a.overlay.json", "." },
        { "/a.overlay.json", "a.overlay.json", "/" },
        { "/p/..", "", "/p" },
        { "/", "", "/" },
        { "", "", "." },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(last_component(c.path), c.last) << c.path;
        EXPECT_EQ(parent_folder(c.path), c.parent) << c.path;
    }
}

// "/ab" is not within "/a" because the comparison is made on whole components, not string
// prefixes. A path counts as within itself.
TEST(ProjectNames, within_compares_whole_components)
{
    EXPECT_TRUE(path_within("/a/b", "/a"));
    EXPECT_TRUE(path_within("/a", "/a"));
    EXPECT_TRUE(path_within("/a/b", "/"));
    EXPECT_FALSE(path_within("/ab", "/a"));
    EXPECT_FALSE(path_within("/a", "/a/b"));
}

// The kept precision is 100 ns. For 123456789 ns the result is 123.4567 ms, so the trailing 89 ns
// are dropped. 99 ns is below one unit and gives 0, and negative seconds clamp to 0.
TEST(ProjectNames, modification_times_keep_100_ns_and_clamp_before_1970)
{
    struct stat info {};
    info.st_mtim = { 1700000000, 123456789 };
    EXPECT_DOUBLE_EQ(modified_ms(info), 1700000000123.4567);
    info.st_mtim = { 0, 99 };
    EXPECT_EQ(modified_ms(info), 0);
    info.st_mtim = { -5, 0 };
    EXPECT_EQ(modified_ms(info), 0);
}

// With "Ride" and "Ride 2" taken, numbering reaches "Ride 3" and goes before the lowercase ending.
// "CAPS.OVERLAY.JSON" gets " 2" at the very end, so this split is case-sensitive, unlike
// is_project_file. A folder or a dangling symlink also counts as taken.
TEST(ProjectNames, unique_destination_numbers_the_stem_and_counts_any_entry_as_taken)
{
    TempFolder folder;
    write_file(folder.path("Ride.overlay.json"), "");
    write_file(folder.path("Ride 2.overlay.json"), "");
    write_file(folder.path("CAPS.OVERLAY.JSON"), "");
    std::filesystem::create_directory(folder.path("Ride"));
    std::filesystem::create_symlink(folder.path("nowhere"), folder.path("Gone.overlay.json"));
    struct Case {
        char const* name;
        char const* chosen;
    } const cases[] = {
        { "New.overlay.json", "New.overlay.json" },
        { "Ride.overlay.json", "Ride 3.overlay.json" },
        { "CAPS.OVERLAY.JSON", "CAPS.OVERLAY.JSON 2" },
        { "Ride", "Ride 2" },
        { "Gone.overlay.json", "Gone 2.overlay.json" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(unique_destination(folder.root(), c.name), folder.path(c.chosen)) << c.name;
    // A trailing slash on the folder gives the same path as without it.
    EXPECT_EQ(unique_destination(folder.root() + "/", "Ride"), folder.path("Ride 2"));
}
