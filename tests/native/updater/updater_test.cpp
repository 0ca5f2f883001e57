/*
 * Tests the updater. SignedPackages makes fresh minisign key pairs per test and signs a package
 * with them. verify_and_install must check the signer, the version in the trusted comment and the
 * package bytes. On success it copies the package to app/tessaloom with mode 0755; on any refusal
 * it leaves the app folder unchanged. Public key parsing and feed reading are also tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "updater/feed.h"
#include "updater/install.h"
#include "updater/minisign.h"

namespace fs = std::filesystem;
using namespace tl::updater;

namespace {

// Reads the whole file in binary, returning an empty string if it cannot be opened.
std::string read_text(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(fs::path const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Discards all output and returns std::system's status, which is 0 when the command succeeds.
int run(std::string const& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Key pairs made for this run only, with the Debian minisign tool.
class SignedPackages : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep concurrent runs and separate tests out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("tl-updater-" + std::to_string(::getpid()) + "-"
                  + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // -W makes a key without a password, so signing later needs no input. The foreign pair is
        // only used to produce signatures from the wrong key.
        ASSERT_EQ(run("minisign -G -W -p " + (dir / "ours.pub").string() + " -s " + (dir / "ours.key").string()), 0);
        ASSERT_EQ(run("minisign -G -W -p " + (dir / "foreign.pub").string() + " -s " + (dir / "foreign.key").string()), 0);
        auto parsed = parse_public_key(read_text(dir / "ours.pub"));
        ASSERT_TRUE(parsed) << parsed.error();
        key = *parsed;
        package = dir / "tessaloom";
        // The 300000-byte package differs from the tampered case only in its final byte, so a
        // check that reads less than the whole file would miss it.
        write_text(package, std::string(300000, 'x') + "the new executable");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Signs the package with the named key, putting the comment into the trusted comment. -l makes
    // a legacy signature instead of a prehashed one.
    std::string sign(std::string const& signer, std::string const& comment, bool legacy = false)
    {
        fs::path sig = dir / "package.minisig";
        fs::remove(sig);
        // The previous signature is deleted first, so a failed run cannot leave an old signature
        // to be read back.
        EXPECT_EQ(run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + (dir / (signer + ".key")).string()
                      + " -t '" + comment + "' -x " + sig.string() + " -m " + package.string()),
            0);
        return read_text(sig);
    }

    fs::path dir;
    fs::path package;
    PublicKey key;
};

}

TEST_F(SignedPackages, installs_a_package_signed_prehashed_or_legacy_and_naming_the_version)
{
    for (bool legacy : { false, true }) {
        // Extra fields after the version in the trusted comment are accepted.
        std::string signature = sign("ours", "version:0.10.3 file:tessaloom", legacy);
        auto installed = verify_and_install(key, signature, "0.10.3", package.string(), (dir / "app").string());
        ASSERT_TRUE(installed) << installed.error();
        EXPECT_EQ(*installed, (dir / "app" / "tessaloom").string());
        EXPECT_EQ(read_text(*installed), read_text(package));
        struct stat info;
        ASSERT_EQ(::stat(installed->c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u);
        fs::remove_all(dir / "app");
    }
}

TEST_F(SignedPackages, refuses_every_bad_package_and_installs_nothing)
{
    std::string good = sign("ours", "version:0.10.3");
    std::string foreign = sign("foreign", "version:0.10.3");
    std::string older = sign("ours", "version:0.10.1");
    // "0.10.30" must not pass for "0.10.3" just because it starts with it.
    std::string lookalike = sign("ours", "version:0.10.30");
    std::string altered = good;
    // 14 is the length of "version:0.10.3". Editing the trusted comment in place must break its
    // signature, even though the version now matches what is asked for.
    altered.replace(altered.find("version:0.10.3"), 14, "version:0.10.9");
    struct Case {
        char const* name;
        std::string signature;
        std::string version;
        std::string bytes; // replaces the package when not empty
        char const* message;
    };
    Case const cases[] = {
        { "foreign key", foreign, "0.10.3", "", "signed with another key" },
        { "older version replayed", older, "0.10.3", "", "not version 0.10.3" },
        { "version only as a prefix", lookalike, "0.10.3", "", "not version 0.10.3" },
        { "trusted comment altered", altered, "0.10.9", "", "trusted comment was altered" },
        { "tampered package", good, "0.10.3", std::string(300000, 'x') + "the new executablE", "does not match" },
        { "short package", good, "0.10.3", "x", "does not match" },
        { "not a signature", "hello", "0.10.3", "", "not a minisign signature" },
    };
    std::string original = read_text(package);
    for (auto const& c : cases) {
        // Each case starts from the original package unless it supplies its own bytes.
        write_text(package, c.bytes.empty() ? original : c.bytes);
        auto installed = verify_and_install(key, c.signature, c.version, package.string(), (dir / "app").string());
        ASSERT_FALSE(installed) << c.name;
        EXPECT_NE(installed.error().find(c.message), std::string::npos) << c.name << ": " << installed.error();
        EXPECT_FALSE(fs::exists(dir / "app" / "tessaloom")) << c.name;
    }
    // An empty package is also refused under a good signature.
    write_text(package, "");
    EXPECT_FALSE(verify_and_install(key, good, "0.10.3", package.string(), (dir / "app").string()));
}

TEST_F(SignedPackages, keeps_the_installed_executable_when_an_update_is_refused)
{
    auto first = verify_and_install(key, sign("ours", "version:0.10.3"), "0.10.3", package.string(), (dir / "app").string());
    ASSERT_TRUE(first) << first.error();
    std::string before = read_text(*first);
    write_text(package, "evil");
    // Both the foreign key and the new bytes must be refused, and nothing is written.
    EXPECT_FALSE(verify_and_install(key, sign("foreign", "version:0.10.4"), "0.10.4", package.string(), (dir / "app").string()));
    EXPECT_EQ(read_text(*first), before);
    // Every entry left in the app folder must be the installed file, so a refused update leaves no
    // partial or temporary files behind.
    for (auto const& entry : fs::directory_iterator(dir / "app"))
        EXPECT_EQ(entry.path().filename(), "tessaloom");
}

// A key is accepted either as a whole .pub file with its comment line or as the bare base64 line,
// and both forms yield the same key. A truncated line is rejected.
TEST(UpdateKey, the_configured_key_is_a_minisign_key_in_either_form)
{
    std::string file = "untrusted comment: minisign public key EB854D045074DE21\n"
                       "RWQh3nRQBE2F60tAs6m6F+3kIDDQq5GPSdf87W5WJhGCQqw4b3TRtoJW\n";
    auto direct = parse_public_key(file);
    ASSERT_TRUE(direct) << direct.error();
    auto bare = parse_public_key("RWQh3nRQBE2F60tAs6m6F+3kIDDQq5GPSdf87W5WJhGCQqw4b3TRtoJW");
    ASSERT_TRUE(bare);
    EXPECT_EQ(direct->key, bare->key);
    EXPECT_FALSE(parse_public_key("RWQh3nRQ"));
}

TEST(UpdateFeed, offers_only_newer_versions_with_a_package_for_this_platform)
{
    // Builds a feed body with one linux-x86_64 package, given the version and, optionally, the
    // package URL.
    auto feed = [](std::string version, std::string url = "https://dl.example.com/tessaloom-1") {
        return R"({"version":")" + version + R"(","notes":"n","platforms":{"linux-x86_64":{"url":")" + url
            + R"(","signature":"sig"}}})";
    };
    // Versions compare part by part as numbers, so 0.10.10 is newer than 0.10.2 although it sorts
    // lower as text.
    auto newer = read_feed(feed("0.10.10"), "0.10.2", "linux-x86_64");
    ASSERT_TRUE(newer && *newer);
    EXPECT_EQ((*newer)->version, "0.10.10");
    EXPECT_EQ((*newer)->signature, "sig");
    // Same or older versions read as success with no update offered, not as an error.
    for (char const* same_or_older : { "0.10.2", "0.9.99", "0.10.1" }) {
        auto none = read_feed(feed(same_or_older), "0.10.2", "linux-x86_64");
        ASSERT_TRUE(none) << same_or_older;
        EXPECT_FALSE(*none) << same_or_older;
    }
    struct Bad {
        std::string body;
        char const* message;
    };
    // Refused bodies cover a version that is not three numeric parts, a non-https address, no
    // entry for this platform and an entry missing its signature.
    Bad const bad[] = {
        { "not json", "not understood" },
        { R"({"version":"1.0"})", "version is not understood" },
        { R"({"version":"1.0.0-beta"})", "version is not understood" },
        { feed("1.0.0", "http://dl.example.com/x"), "address is refused" },
        { R"({"version":"1.0.0","platforms":{"linux-aarch64":{"url":"https://x.y/z","signature":"s"}}})", "no package" },
        { R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x.y/z"}}})", "lacks its url or signature" },
    };
    for (auto const& b : bad) {
        auto read = read_feed(b.body, "0.10.2", "linux-x86_64");
        ASSERT_FALSE(read) << b.body;
        EXPECT_NE(read.error().find(b.message), std::string::npos) << read.error();
    }
}
