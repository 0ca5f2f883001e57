/*
 * Tests the lookups for the editor's script folder and the bridge comms folder, which are read
 * from XDG_DATA_HOME, HOME and PUBLIC on every call. It also tests that the comms folder is
 * created private.
 */
#include "resolve/temp_home.h"
#include "resolve/user_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tl;
using tl::testing::set_or_unset;
using tl::testing::TempHome;

namespace {

// A named empty value for table rows where a variable is unset.
std::optional<std::string> const unset;

}

// An absolute XDG_DATA_HOME wins. An empty or relative one falls back to HOME/.local/share, and a
// trailing slash is dropped. PUBLIC is used only when it is absolute. A value holding a byte that
// isn't valid UTF-8 is ignored, and a relative HOME counts as not set.
TEST(ResolveFolders, follow_the_environment_at_every_call)
{
    TempHome home;
    std::string const root = home.root();
    struct Case {
        std::optional<std::string> xdg, home, pub;
        std::string scripts, comms;
    } const cases[] = {
        { root + "/x", root + "/h", unset, root + "/x/DaVinciResolve/Fusion/Scripts/Utility", root + "/x/com.bramo.tessaloom/tessaloom-resolve" },
        { unset, root + "/h/", unset, root + "/h/.local/share/DaVinciResolve/Fusion/Scripts/Utility", root + "/h/.local/share/com.bramo.tessaloom/tessaloom-resolve" },
        { "relative/data", root + "/h", root + "/pub/", root + "/h/.local/share/DaVinciResolve/Fusion/Scripts/Utility", root + "/pub/tessaloom-resolve" },
        { "", root + "/h", "/", root + "/h/.local/share/DaVinciResolve/Fusion/Scripts/Utility", "/tessaloom-resolve" },
        // An empty or relative PUBLIC would name another folder inside the editor.
        { root + "/x", unset, "", root + "/x/DaVinciResolve/Fusion/Scripts/Utility", root + "/x/com.bramo.tessaloom/tessaloom-resolve" },
        { root + "/x", unset, "Public", root + "/x/DaVinciResolve/Fusion/Scripts/Utility", root + "/x/com.bramo.tessaloom/tessaloom-resolve" },
        { root + "/\xFF", root + "/h", "/p\xFF", root + "/h/.local/share/DaVinciResolve/Fusion/Scripts/Utility", root + "/h/.local/share/com.bramo.tessaloom/tessaloom-resolve" },
        { unset, unset, root + "/pub", "HOME is not set", root + "/pub/tessaloom-resolve" },
        { "", "", unset, "HOME is not set", "HOME is not set" },
        { unset, "home", unset, "HOME is not set", "HOME is not set" },
    };
    for (auto const& c : cases) {
        set_or_unset("XDG_DATA_HOME", c.xdg);
        set_or_unset("HOME", c.home);
        set_or_unset("PUBLIC", c.pub);
        auto dirs = resolve_script_dirs();
        auto comms = bridge_comms_dir();
        std::string where = c.xdg.value_or("-") + " " + c.home.value_or("-") + " " + c.pub.value_or("-");
        // The script lookup answers a list, and a table row with more than one folder would show
        // as "several".
        EXPECT_EQ(dirs ? (dirs->size() == 1 ? dirs->front() : "several") : dirs.error(), c.scripts) << where;
        EXPECT_EQ(comms ? *comms : comms.error(), c.comms) << where;
    }
}

// The folder gets exactly mode 0700, with the setuid, setgid and sticky bits included in the
// check. Creating it a second time succeeds.
TEST(ResolveFolders, comms_folder_is_made_private_and_an_existing_one_is_kept)
{
    TempHome home;
    auto made = create_comms_dir();
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, home.comms());
    struct stat info;
    ASSERT_EQ(::stat(made->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(create_comms_dir());

    tl::testing::write_file(home.path("file"), "x");
    setenv("PUBLIC", home.path("file").c_str(), 1);
    // When PUBLIC names a regular file, creation fails with EEXIST, error 17, instead of using the
    // file.
    auto refused = create_comms_dir();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "File exists (os error 17)");
}
