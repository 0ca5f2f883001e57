/*
 * Tests the sealed file secret store, which keeps a key file and a box file. Both files are mode
 * 0600, neither contains plaintext, and reading alone creates nothing. A second store over the
 * same files shares the stored values. A damaged box reads as empty, while a damaged key is an
 * error. The tests also check that is_known_secret accepts exactly two names and that secret_store
 * falls back to the sealed file without a session bus.
 */
#include "files/temp_folder.h"
#include "secrets/secret_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace tl;
using namespace tl::secrets;
using tl::testing::file_text;
using tl::testing::TempFolder;
using tl::testing::write_file;

namespace {

unsigned mode_of(std::string const& path)
{
    // Zero-initialised so that a failed stat gives mode 0 and fails the check instead of reading
    // garbage.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

}

TEST(SealedFileStore, keeps_values_sealed_in_private_files)
{
    TempFolder temp;
    std::string key = temp.path("config/secrets.key"), box = temp.path("data/secrets.box");
    auto store = sealed_file_store(key, box);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get(carto_key_secret).value(), std::optional<std::string>());
    EXPECT_FALSE(std::filesystem::exists(key)) << "reading makes nothing";

    ASSERT_TRUE(store->set(carto_key_secret, "carto-key-1234567890"));
    ASSERT_TRUE(store->set(session_secret, "session-token-abcdef"));
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_EQ(mode_of(box), 0600u);
    for (auto const& path : { key, box }) {
        std::string bytes = file_text(path);
        EXPECT_EQ(bytes.find("carto-key"), std::string::npos);
        EXPECT_EQ(bytes.find("session-token"), std::string::npos);
    }

    // Another store over the same files, as after a restart.
    auto again = sealed_file_store(key, box);
    EXPECT_EQ(again->get(carto_key_secret).value(), std::optional<std::string>("carto-key-1234567890"));
    ASSERT_TRUE(again->set(carto_key_secret, "replaced"));
    ASSERT_TRUE(again->remove(session_secret));
    // The first store sees what the second wrote and removed, so values must come from the files,
    // not from state held in one store.
    EXPECT_EQ(store->get(carto_key_secret).value(), std::optional<std::string>("replaced"));
    EXPECT_EQ(store->get(session_secret).value(), std::optional<std::string>());
    EXPECT_EQ(mode_of(box), 0600u) << "kept private across rewrites";
    // Removing a secret that is already absent still counts as success.
    EXPECT_TRUE(store->remove(session_secret)) << "removing what is not there";
}

TEST(SealedFileStore, a_box_the_key_cannot_open_reads_as_empty)
{
    TempFolder temp;
    std::string key = temp.path("k"), box = temp.path("b");
    auto store = sealed_file_store(key, box);
    ASSERT_TRUE(store->set(carto_key_secret, "value"));
    std::string bytes = file_text(box);
    // Flipping the low bit of the last byte of the box must make it read as no value rather than
    // as an error.
    bytes.back() ^= 1;
    write_file(box, bytes);
    EXPECT_EQ(store->get(carto_key_secret).value(), std::optional<std::string>());
    // A key file that is too short is reported as damaged, unlike a bad box.
    write_file(key, "short");
    EXPECT_EQ(store->get(carto_key_secret).error(), "the secret key file is damaged");
}

TEST(SecretNames, only_the_session_and_the_carto_key)
{
    EXPECT_TRUE(is_known_secret("overlay.session"));
    EXPECT_TRUE(is_known_secret("overlay.cartoKey"));
    // Matching is exact, so a different case, a trailing space or an empty name is rejected.
    for (auto name : { "overlay.cartokey", "overlay.email", "", "overlay.session " })
        EXPECT_FALSE(is_known_secret(name)) << name;
}

TEST(SecretStore, without_a_session_bus_the_sealed_file_is_used)
{
    TempFolder temp;
    // With no bus address and a runtime folder that does not exist, the secret service is
    // unreachable. The config and data roots point into the temp folder, so the store's files land
    // under them.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", temp.path("no-runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp.path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", temp.path("data").c_str(), 1);
    EXPECT_FALSE(secret_service_reachable());
    auto store = secret_store();
    ASSERT_TRUE(store);
    EXPECT_STREQ((*store)->kind(), "sealed file");
    ASSERT_TRUE((*store)->set(carto_key_secret, "k"));
    EXPECT_TRUE(std::filesystem::exists(temp.path("config/com.bramo.tessaloom/secrets.key")));
    EXPECT_TRUE(std::filesystem::exists(temp.path("data/com.bramo.tessaloom/secrets.box")));
}
