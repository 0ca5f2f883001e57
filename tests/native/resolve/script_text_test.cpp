/*
 * Checks three things. The Lua bridge script embedded in the binary must equal
 * src/resolve/bridge.lua byte for byte, use only CRLF line ends and declare version "5". The
 * installed text must be an assignment of the comms folder followed by that script.
 * lua_long_string must pick a bracket level that no path can close early. That last point is
 * confirmed by running each literal through luajit and comparing what it prints with the path.
 */
#include "resolve/bridge_script.h"
#include "resolve/temp_home.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tl;
using tl::testing::file_text;
using tl::testing::TempHome;

namespace {

// What the real Lua makes of the installed first line.
std::string lua_value(std::string const& folder, std::string const& first_line)
{
    // Writes a two-line script that assigns the variable and then prints it, runs it under luajit
    // with stderr joined to stdout, and returns all output. A literal that closes early therefore
    // yields a Lua error or different text, not the path.
    std::string script = folder + "/first.lua";
    tl::testing::write_file(script, first_line + "\nio.write(TESSALOOM_COMMS_DIR)\n");
    std::string command = "luajit '" + script + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

}

TEST(BridgeScript, is_embedded_byte_for_byte_with_its_line_ends_and_version)
{
    std::string const file = file_text(TESSALOOM_SOURCE_DIR "/src/resolve/bridge.lua");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(embedded_bridge_script(), file);
    // The first LF must sit directly after the first CRLF, so the file's first line end is CRLF.
    EXPECT_EQ(file.find("\n"), file.find("\r\n") + 1);
    EXPECT_EQ(file.find("\r\n") == std::string::npos, false);
    // Counts LFs not preceded by CR, which would mean a bare Unix line end anywhere in the file.
    size_t bare = 0;
    for (size_t i = 0; i < file.size(); ++i)
        bare += file[i] == '\n' && (i == 0 || file[i - 1] != '\r');
    EXPECT_EQ(bare, 0u);
    EXPECT_NE(file.find("\r\nlocal VERSION = \"5\"\r\n"), std::string::npos);
    EXPECT_EQ(bridge_script_version(), "5");
}

TEST(BridgeScript, installed_text_assigns_the_comms_folder_then_the_script_unchanged)
{
    TempHome home;
    auto text = bridge_script_text();
    ASSERT_TRUE(text) << text.error();
    // PUBLIC is unset by TempHome, so the folder is home.comms() under the temporary data folder,
    // and a blank line separates the assignment from the script.
    EXPECT_EQ(*text, "TESSALOOM_COMMS_DIR = [==[" + home.comms() + "]==]\n\n" + std::string(embedded_bridge_script()));
}

TEST(BridgeScript, no_folder_name_ends_the_literal_early)
{
    TempHome home;
    // The level rises until no "]" plus that many "=" plus "]" can form. "/srv/]]" stays at level
    // 2, and "/x]==" needs level 3 because the closing "]" would complete "]==]".
    struct Case {
        std::string path;
        std::string literal;
    } const cases[] = {
        { "/srv/a", "[==[/srv/a]==]" },
        { "/srv/]]", "[==[/srv/]]]==]" },
        { "/x]==]os.execute('touch /tmp/owned')--", "[===[/x]==]os.execute('touch /tmp/owned')--]===]" },
        { "/x]==", "[===[/x]==]===]" },
        { "/x]===]y]==]", "[====[/x]===]y]==]]====]" },
        { "/tab\there 'q' \"dq\" $(x) `y`", "[==[/tab\there 'q' \"dq\" $(x) `y`]==]" },
    };
    for (auto const& c : cases) {
        auto literal = lua_long_string(c.path);
        ASSERT_TRUE(literal) << c.path;
        EXPECT_EQ(*literal, c.literal) << c.path;
        EXPECT_EQ(lua_value(home.root(), "TESSALOOM_COMMS_DIR = " + *literal), c.path) << c.path;
    }
    // Paths with CR or LF are refused outright rather than quoted, and the error text is checked
    // by its prefix.
    for (std::string path : { "/a\nb", "/a\rb" }) {
        auto refused = lua_long_string(path);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().starts_with("The comms folder's path holds a line break")) << refused.error();
    }
}
