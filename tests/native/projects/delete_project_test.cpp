/*
 * Checks delete_project, which removes a project file. Given the file's own folder, it also
 * removes the thumbnail when no other project file is left, and then the folder once it is empty.
 * Each case builds a fresh tree, calls delete_project, and compares the error text or "ok" and the
 * tree left behind. A second test calls it by name through the dispatcher with JSON arguments.
 */
#include "dispatch/call.h"
#include "projects/delete_project.h"
#include "project_folder.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::testing;

namespace {

using Json = nlohmann::json;

// Maps success to "ok" so each case can hold one expected string.
std::string outcome(std::expected<void, std::string> const& done)
{
    return done ? "ok" : done.error();
}

}

TEST(DeleteProject, cleans_a_project_folder_only_when_no_project_file_is_left)
{
    struct Case {
        char const* what;
        std::vector<std::string> files;
        char const* file;
        std::optional<char const*> folder;
        std::string outcome;
        // Paths are relative to the root, and directories carry a trailing slash. A file already
        // gone still gives ok and the cleanup runs. The folder counts only if it resolves to the
        // file's own parent; otherwise nothing but the file is touched.
        std::vector<std::string> left;
    } const cases[] = {
        { "thumbnail and folder go", { "P/a.overlay.json", "P/thumbnail.jpg" }, "P/a.overlay.json", "P", "ok", {} },
        { "a file already gone still cleans", { "P/thumbnail.jpg" }, "P/a.overlay.json", "P", "ok", {} },
        { "a second project keeps both", { "P/a.overlay.json", "P/b.OVERLAY.json", "P/thumbnail.jpg" }, "P/a.overlay.json", "P", "ok",
            { "P/", "P/b.OVERLAY.json", "P/thumbnail.jpg" } },
        { "a video keeps the folder", { "P/a.overlay.json", "P/thumbnail.jpg", "P/clip.mp4" }, "P/a.overlay.json", "P", "ok",
            { "P/", "P/clip.mp4" } },
        { "the folder spelt another way", { "P/a.overlay.json", "P/thumbnail.jpg" }, "P/a.overlay.json", "./Q/../P/", "ok", {} },
        { "a loose file has no folder", { "a.overlay.json", "thumbnail.jpg" }, "a.overlay.json", std::nullopt, "ok", { "thumbnail.jpg" } },
        { "another project's folder is not cleaned", { "P/a.overlay.json", "Q/thumbnail.jpg" }, "P/a.overlay.json", "Q", "ok",
            { "P/", "Q/", "Q/thumbnail.jpg" } },
        { "nor the projects folder for a file deeper down", { "P/a.overlay.json", "thumbnail.jpg" }, "P/a.overlay.json", ".", "ok",
            { "P/", "thumbnail.jpg" } },
        { "a text file", { "P/notes.txt", "P/thumbnail.jpg" }, "P/notes.txt", "P", "not a project file", { "P/", "P/notes.txt", "P/thumbnail.jpg" } },
        { "a hidden project file", { "P/.a.overlay.json", "P/thumbnail.jpg" }, "P/.a.overlay.json", "P", "not a project file",
            { "P/", "P/.a.overlay.json", "P/thumbnail.jpg" } },
        { "a path ending in ..", { "P/a.overlay.json" }, "P/a.overlay.json/..", "P", "not a project file", { "P/", "P/a.overlay.json" } },
        { "a folder named like a project", { "P/x.overlay.json/keep", "P/thumbnail.jpg" }, "P/x.overlay.json", "P", "Is a directory (os error 21)",
            { "P/", "P/thumbnail.jpg", "P/x.overlay.json/", "P/x.overlay.json/keep" } },
        { "a file where a folder should be", { "P" }, "P/a.overlay.json", "P", "Not a directory (os error 20)", { "P" } },
    };
    for (auto const& c : cases) {
        TempFolder root;
        // Q exists in every case so "./Q/../P/" resolves. rmdir removes it afterwards but fails
        // when Q holds a file, which is why the another-project case leaves "Q/".
        std::filesystem::create_directories(root.path("Q"));
        for (auto const& f : c.files) {
            std::filesystem::create_directories(std::filesystem::path(root.path(f)).parent_path());
            write_file(root.path(f), "x");
        }
        std::optional<std::string> folder;
        if (c.folder)
            folder = std::string(*c.folder) == "." ? root.root() : root.path(*c.folder);
        EXPECT_EQ(outcome(delete_project(root.path(c.file), folder)), c.outcome) << c.what;
        ::rmdir(root.path("Q").c_str());
        EXPECT_EQ(tree_of(root.root()), c.left) << c.what;
    }
}

TEST(DeleteProject, runs_through_the_dispatcher_with_a_null_folder)
{
    TempFolder root;
    write_file(root.path("a.overlay.json"), "{}");
    AppState app;
    // A JSON null folder acts like no folder, and success answers null.
    EXPECT_EQ(json_of(call(app, "delete_project", Json { { "file", root.path("a.overlay.json") }, { "folder", nullptr } })), "null");
    EXPECT_FALSE(exists(root.path("a.overlay.json")));
    write_file(root.path("b.txt"), "");
    // Without a folder key the call still reaches delete_project, which refuses the non-project
    // file and leaves it in place.
    EXPECT_EQ(error_of(call(app, "delete_project", Json { { "file", root.path("b.txt") } })), "not a project file");
    EXPECT_TRUE(exists(root.path("b.txt")));
}
