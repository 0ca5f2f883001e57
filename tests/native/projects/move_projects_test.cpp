/*
 * Checks move_projects and move_file. move_projects moves each project of one projects folder into
 * another and answers how many it moved. move_file moves one file without replacing anything. Each
 * test builds a tree with put, runs the move, then compares the count or error text and the trees
 * left on both sides. Moves across file systems go through a folder under /dev/shm, and those
 * tests skip when it cannot be made or shares a device with the temporary folder.
 */
#include "dispatch/call.h"
#include "projects/move_file.h"
#include "projects/move_projects.h"
#include "project_folder.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::testing;

namespace {

using Json = nlohmann::json;
using Paths = std::vector<std::string>;

// Reduces a result to one string: its error text, "ok" for void, or the number of projects moved.
template<typename T>
std::string outcome(std::expected<T, std::string> const& done)
{
    if (!done)
        return done.error();
    if constexpr (std::is_void_v<T>)
        return "ok";
    else
        return std::to_string(*done);
}

// Creates any missing parent folders first, so nested paths can be written in one call.
void put(TempFolder const& root, std::string const& name, std::string const& bytes = "x")
{
    std::filesystem::create_directories(std::filesystem::path(root.path(name)).parent_path());
    write_file(root.path(name), bytes);
}

// Equal st_dev means both paths are on one file system, where no cross-device copy would be
// exercised.
bool same_device(std::string const& a, std::string const& b)
{
    return stat_of(a).st_dev == stat_of(b).st_dev;
}

// A folder on the shared-memory file system, removed afterwards.
struct ShmFolder {
    std::string path;
    ShmFolder()
    {
        // mkdtemp fills in the X characters in place and returns null on failure, which leaves
        // path empty.
        std::string pattern = "/dev/shm/tl-projects-XXXXXX";
        path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ShmFolder()
    {
        // Removes the whole folder, but only if it was created.
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

}

TEST(MoveProjects, refuses_the_same_folder_a_sub_folder_and_an_ancestor)
{
    struct Case {
        char const* from;
        char const* to;
        char const* message;
    } const cases[] = {
        { "p", "p", already_projects_folder },
        { "p", "p/", already_projects_folder },
        { "p", "link", already_projects_folder },
        { "p", "p/new/deeper", folder_inside_other },
        { "p", "p/old", folder_inside_other },
        { "p", "link/old", folder_inside_other },
        { "p/old", "p", folder_inside_other },
        { "p/old", ".", folder_inside_other },
    };
    for (auto const& c : cases) {
        TempFolder root;
        put(root, "p/a.overlay.json");
        put(root, "p/old/b.overlay.json");
        std::filesystem::create_directory_symlink(root.path("p"), root.path("link"));
        // The subtree is recorded before each call to show a refused move touched nothing.
        auto before = tree_of(root.path("p/old"));
        auto to = std::string(c.to) == "." ? root.root() : root.path(c.to);
        EXPECT_EQ(outcome(move_projects(root.path(c.from), to)), c.message) << c.from << " -> " << c.to;
        EXPECT_TRUE(exists(root.path("p/a.overlay.json")));
        EXPECT_EQ(tree_of(root.path("p/old")), before);
        EXPECT_TRUE(std::filesystem::is_directory(to));
    }
    TempFolder root;
    put(root, "file");
    // These errors come from the system: a missing source, a target under a plain file, and a
    // source that is a file.
    EXPECT_EQ(outcome(move_projects(root.path("missing"), root.path("to"))), "No such file or directory (os error 2)");
    EXPECT_EQ(outcome(move_projects(root.root(), root.path("file/to"))), "Not a directory (os error 20)");
    EXPECT_EQ(outcome(move_projects(root.path("file"), root.path("to"))), "Not a directory (os error 20)");
    put(root, "ab/x.overlay.json");
    // "a" is a string prefix of "ab" but not its parent folder, so the move is allowed and moves
    // its one project.
    EXPECT_EQ(outcome(move_projects(root.path("ab"), root.path("a"))), "1");
    EXPECT_TRUE(exists(root.path("a/x.overlay.json")));
}

TEST(MoveProjects, moves_projects_only_and_numbers_names_taken_in_the_new_folder)
{
    TempFolder root;
    put(root, "old/Ride.overlay.json", "loose ride");
    put(root, "old/CAPS.OVERLAY.JSON", "caps");
    put(root, "old/Ride/Ride.overlay.json", "folder ride");
    put(root, "old/Ride/thumbnail.jpg", "jpg");
    put(root, "old/Ride/clip.mp4", "video");
    put(root, "old/Solo/Solo.overlay.json", "solo");
    put(root, "old/Solo/thumbnail.jpg", "jpg");
    put(root, "old/ThumbOnly/thumbnail.jpg", "jpg");
    put(root, "old/.hidden.overlay.json", "hidden");
    put(root, "old/.git/g.overlay.json", "git");
    put(root, "old/notes.txt", "notes");
    put(root, "old/x.gpx/keep", "x");
    std::filesystem::create_directories(root.path("old/Odd/x.overlay.json"));
    put(root, "old/Odd/o.overlay.json", "odd");
    put(root, "new/Ride.overlay.json", "theirs");
    put(root, "new/CAPS.OVERLAY.JSON", "theirs");
    put(root, "new/Ride/Ride.overlay.json", "theirs");
    set_mtime(root.path("old/Ride/Ride.overlay.json"), 1600000000, 123456789);

    AppState app;
    // Five projects move: the loose Ride and CAPS files and the Ride, Solo and Odd folders.
    // ThumbOnly, hidden names, .git, notes.txt and x.gpx stay.
    EXPECT_EQ(json_of(call(app, "move_projects", Json { { "from", root.path("old") }, { "to", root.path("new") } })), "5");
    // Only project files and thumbnails leave a folder. Ride keeps clip.mp4, Odd keeps its
    // directory named like a project, and a folder left empty, like Solo, is gone.
    EXPECT_EQ(tree_of(root.path("old")), (Paths { ".git/", ".git/g.overlay.json", ".hidden.overlay.json", "Odd/", "Odd/x.overlay.json/",
                                             "Ride/", "Ride/clip.mp4", "ThumbOnly/", "ThumbOnly/thumbnail.jpg", "notes.txt", "x.gpx/",
                                             "x.gpx/keep" }));
    // A taken name gets " 2": before .overlay.json for the lower-case loose file, on the folder
    // name for a folder, and after the whole name for CAPS.OVERLAY.JSON.
    EXPECT_EQ(tree_of(root.path("new")), (Paths { "CAPS.OVERLAY.JSON", "CAPS.OVERLAY.JSON 2", "Odd/", "Odd/o.overlay.json", "Ride 2.overlay.json",
                                             "Ride 2/", "Ride 2/Ride.overlay.json", "Ride 2/thumbnail.jpg", "Ride.overlay.json",
                                             "Ride/", "Ride/Ride.overlay.json", "Solo/", "Solo/Solo.overlay.json", "Solo/thumbnail.jpg" }));
    EXPECT_EQ(file_text(root.path("new/Ride 2.overlay.json")), "loose ride");
    EXPECT_EQ(file_text(root.path("new/Ride 2/Ride.overlay.json")), "folder ride");
    EXPECT_EQ(file_text(root.path("new/Ride.overlay.json")), "theirs");
    // The nanosecond part of the modification time survives the move.
    EXPECT_EQ(stat_of(root.path("new/Ride 2/Ride.overlay.json")).st_mtim.tv_nsec, 123456789);
    // A second run finds no projects left and moves none.
    EXPECT_EQ(json_of(call(app, "move_projects", Json { { "from", root.path("old") }, { "to", root.path("new") } })), "0");
}

TEST(MoveProjects, copies_across_file_systems_keeping_mode_and_times)
{
    TempFolder disk;
    ShmFolder shm;
    if (shm.path.empty() || same_device(shm.path, disk.root()))
        GTEST_SKIP() << "/dev/shm is not a separate file system here";
    put(disk, "p/Ride.overlay.json", "ride");
    put(disk, "p/Trip/Trip.overlay.json", "trip");
    put(disk, "p/Trip/thumbnail.jpg", std::string(300000, 'j'));
    put(disk, "p/Trip/clip.mov", "video");
    ::chmod(disk.path("p/Ride.overlay.json").c_str(), 0640);
    set_mtime(disk.path("p/Ride.overlay.json"), 1500000000, 987654321);
    // A directory already holding the name forces the copy to take Ride 2.overlay.json.
    ASSERT_EQ(::mkdir((shm.path + "/Ride.overlay.json").c_str(), 0700), 0);

    // Two projects move: the loose Ride file, and Trip's project file with its thumbnail; clip.mov
    // stays in p/Trip.
    EXPECT_EQ(outcome(move_projects(disk.path("p"), shm.path)), "2");
    EXPECT_EQ(tree_of(shm.path), (Paths { "Ride 2.overlay.json", "Ride.overlay.json/", "Trip/", "Trip/Trip.overlay.json", "Trip/thumbnail.jpg" }));
    EXPECT_EQ(tree_of(disk.path("p")), (Paths { "Trip/", "Trip/clip.mov" }));
    auto moved = stat_of(shm.path + "/Ride 2.overlay.json");
    // Permission bits and the full modification time are kept across the copy.
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(moved.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(file_text(shm.path + "/Ride 2.overlay.json"), "ride");
    // The 300000-byte thumbnail must arrive whole.
    EXPECT_EQ(file_text(shm.path + "/Trip/thumbnail.jpg"), std::string(300000, 'j'));
}

TEST(MoveProjects, a_move_failing_half_way_stops_with_its_error_and_loses_nothing)
{
    TempFolder root;
    std::string const long_name(255, 'L');
    put(root, "old/a.overlay.json", "a");
    put(root, "old/b.overlay.json", "b");
    put(root, "old/" + long_name + "/p.overlay.json", "long");
    // A 255-character name is already taken in new, so numbering the moved folder would make a
    // longer name, and the move fails with that error.
    std::filesystem::create_directories(root.path("new/" + long_name));

    EXPECT_EQ(outcome(move_projects(root.path("old"), root.path("new"))), "File name too long (os error 36)");
    // The project whose move failed stays where it was.
    EXPECT_EQ(file_text(root.path("old/" + long_name + "/p.overlay.json")), "long");
    // The order of moves is not fixed, so each loose file may or may not have moved, but it must
    // be in exactly one of the two folders.
    for (auto const* name : { "a.overlay.json", "b.overlay.json" })
        EXPECT_NE(exists(root.path(std::string("old/") + name)), exists(root.path(std::string("new/") + name))) << name;
}

TEST(MoveFile, never_replaces_a_destination_nor_writes_through_a_link)
{
    TempFolder disk;
    put(disk, "src", "source");
    put(disk, "taken", "kept");
    // A taken destination gives EEXIST and keeps its content; a missing source or destination
    // folder gives ENOENT.
    EXPECT_EQ(outcome(move_file(disk.path("src"), disk.path("taken"))), "File exists (os error 17)");
    EXPECT_EQ(outcome(move_file(disk.path("missing"), disk.path("dest"))), "No such file or directory (os error 2)");
    EXPECT_EQ(outcome(move_file(disk.path("src"), disk.path("nowhere/dest"))), "No such file or directory (os error 2)");
    EXPECT_EQ(file_text(disk.path("taken")), "kept");

    ShmFolder shm;
    if (shm.path.empty() || same_device(shm.path, disk.root()))
        GTEST_SKIP() << "/dev/shm is not a separate file system here";
    // On another file system a dangling link as the destination counts as existing, and nothing is
    // written where it points.
    std::filesystem::create_symlink(disk.path("target"), shm.path + "/link");
    EXPECT_EQ(outcome(move_file(disk.path("src"), shm.path + "/link")), "File exists (os error 17)");
    EXPECT_FALSE(exists(disk.path("target")));
    EXPECT_EQ(outcome(move_file(disk.path("src"), shm.path + "/missing/dest")), "No such file or directory (os error 2)");
    std::filesystem::create_directory(disk.path("dir"));
    // A directory source is refused with its own message.
    EXPECT_EQ(outcome(move_file(disk.path("dir"), shm.path + "/dir")),
        "the source path is neither a regular file nor a symlink to a regular file");
    // None of the failed moves touched the source, and the shm folder still holds only the link.
    EXPECT_EQ(file_text(disk.path("src")), "source");
    EXPECT_EQ(tree_of(shm.path), (Paths { "link" }));
}
