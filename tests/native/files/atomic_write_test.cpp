/*
 * Tests write_atomic. It writes to a temporary file named by atomic_temp_name from a process-wide
 * counter, then replaces the target. The tests check that the counter advances, that permission
 * bits are kept, that symbolic links are followed and that errors use the system text. names_in
 * lists each TempFolder to prove no temporary file is left, whether the write succeeds or fails.
 */
#include "files/atomic_write.h"
#include "files/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tl;
using namespace tl::testing;

namespace {

// Includes the setuid, setgid and sticky bits through the 07777 mask. If stat fails, the zeroed
// struct gives 0.
mode_t mode_of(std::string const& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

using Names = std::vector<std::string>;

}

TEST(AtomicWrite, creates_a_new_file_and_replaces_an_old_one)
{
    TempFolder folder;
    auto target = folder.path("lib.json");
    auto before = next_atomic_counter();
    ASSERT_TRUE(write_atomic(target, "first"));
    // One write uses one counter value. Reading it here does not advance it, or the result would
    // be before + 2.
    EXPECT_EQ(next_atomic_counter(), before + 1);
    EXPECT_EQ(file_text(target), "first");
    // Empty contents replace the old file with an empty one.
    ASSERT_TRUE(write_atomic(target, ""));
    EXPECT_EQ(file_text(target), "");
    EXPECT_EQ(names_in(folder.root()), Names { "lib.json" });
}

TEST(AtomicWrite, keeps_the_permission_bits_of_an_existing_target)
{
    TempFolder folder;
    auto target = folder.path("script.sh");
    write_file(target, "old");
    ::chmod(target.c_str(), 0751);
    ASSERT_TRUE(write_atomic(target, "new"));
    EXPECT_EQ(mode_of(target), 0751u);
    EXPECT_EQ(file_text(target), "new");
}

TEST(AtomicWrite, writes_through_a_symbolic_link)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path("real"));
    auto real = folder.path("real/data.bin");
    auto link = folder.path("link.bin");
    write_file(real, "old");
    std::filesystem::create_symlink(real, link);
    // Writing through the link replaces the link's target and keeps the link. Neither folder is
    // left with a temporary file.
    ASSERT_TRUE(write_atomic(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), real);
    EXPECT_EQ(file_text(real), "new");
    EXPECT_EQ(names_in(folder.root()), (Names { "link.bin", "real" }));
    EXPECT_EQ(names_in(folder.path("real")), Names { "data.bin" });
}

TEST(AtomicWrite, uses_consecutive_counters_in_its_temporary_names)
{
    TempFolder folder;
    auto first = next_atomic_counter();
    // A folder in the place of the second call's temporary file makes that call fail.
    auto blocker = folder.path(atomic_temp_name(first + 1));
    std::filesystem::create_directory(blocker);
    EXPECT_TRUE(write_atomic(folder.path("a"), "a"));
    auto second = write_atomic(folder.path("b"), "b");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Is a directory (os error 21)");
    // The failed write still used a counter value.
    EXPECT_EQ(next_atomic_counter(), first + 2);
    EXPECT_EQ(atomic_temp_name(7), ".tl-" + std::to_string(getpid()) + "-7.part");
    std::filesystem::remove(blocker);
    // Once the blocker is gone, the failed write has left nothing behind.
    EXPECT_EQ(names_in(folder.root()), Names { "a" });
}

TEST(AtomicWrite, fails_with_the_system_text_and_leaves_nothing_behind)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path("taken"));
    write_file(folder.path("file"), "keep");
    struct Case {
        std::string target;
        std::string expected;
    } const cases[] = {
        { folder.path("missing/x.json"), "No such file or directory (os error 2)" },
        { folder.path("file/x.json"), "Not a directory (os error 20)" },
        { folder.path("taken"), "Is a directory (os error 21)" },
    };
    for (auto const& c : cases) {
        auto written = write_atomic(c.target, "new");
        ASSERT_FALSE(written) << c.target;
        EXPECT_EQ(written.error(), c.expected) << c.target;
    }
    EXPECT_EQ(names_in(folder.root()), (Names { "file", "taken" }));
    EXPECT_TRUE(names_in(folder.path("taken")).empty());
    EXPECT_EQ(file_text(folder.path("file")), "keep");
}
