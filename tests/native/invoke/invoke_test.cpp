/*
 * Checks the invoke tool end to end in two modes. With --script it reads a JSON Lines file and
 * prints one JSON answer per line, either ok or error, and continues past failures. Raw bodies
 * come from, and go to, the files named by body and out. With a single command and its JSON
 * arguments, it prints the bare answer with status 0, or the error text on stderr with status 1.
 */
#include "invoke/invoke_process.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tl::testing;

namespace {

std::vector<nlohmann::json> lines_of(std::string const& text)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}

TEST(Invoke, runs_a_script_in_one_process_with_raw_bodies_both_ways)
{
    TempFolder home;
    // One MiB of varied bytes, zeros included, so any text handling of the body would change it.
    std::string bytes(1 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);
    write_file(home.path("body.bin"), bytes);
    // The folder name holds a space, a hash, a plus and accented letters. encoded is the same path
    // percent-encoded as the save_binary_file header carries it, and the next command reads it
    // back by its plain path.
    auto folder = home.root() + "/Clips #2 + \xC3\xA9t\xC3\xA9";
    auto encoded = home.root() + "/Clips%20%232%20%2B%20%C3%A9t%C3%A9/frame.bin";

    nlohmann::json const script[] = {
        { { "cmd", "save_binary_file" }, { "headers", { { "path", encoded } } }, { "body", home.path("body.bin") } },
        { { "cmd", "read_binary_file" }, { "args", { { "path", folder + "/frame.bin" } } }, { "out", home.path("back.bin") } },
        { { "cmd", "file_exists" }, { "args", { { "path", folder } } } },
        { { "cmd", "save_text_file" }, { "args", { { "path", folder + "/n.txt" }, { "contents", "hi" } } } },
        { { "cmd", "read_text_file" }, { "args", { { "path", folder + "/n.txt" } } } },
        { { "cmd", "save_binary_file" }, { "args", nlohmann::json::object() }, { "headers", { { "path", "x" } } } },
        { { "cmd", "set_quit_guard" }, { "args", { { "on", "yes" } } } },
        { { "cmd", "no_such_command" } },
    };
    std::string text;
    for (auto const& line : script)
        text += line.dump() + "\n";
    text += "\nnot json\n";
    write_file(home.path("script.jsonl"), text);

    auto run = invoke(home, { "--script", home.path("script.jsonl") });
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = lines_of(run.out);
    // There is one answer per nonblank line, in order. A missing body, a string where a boolean is
    // needed and an unknown command each give an error, and the run goes on, which is why the
    // status is still 0.
    std::vector<nlohmann::json> const expected = {
        { { "ok", nullptr } },
        { { "ok", { { "bytes", bytes.size() } } } },
        { { "ok", true } },
        { { "ok", nullptr } },
        { { "ok", "hi" } },
        { { "error", "expected raw body" } },
        { { "error", "invalid args `on` for command `set_quit_guard`: invalid type: string \"yes\", expected a boolean" } },
        { { "error", "Command no_such_command not found" } },
        { { "error", "script line 10: not a JSON object" } },
    };
    EXPECT_EQ(lines, expected) << run.out;
    // The bytes survive the round trip from the body file, through the percent-decoded path, to
    // the out file.
    EXPECT_TRUE(file_text(home.path("back.bin")) == bytes);
}

TEST(Invoke, one_command_prints_its_answer_or_its_error)
{
    TempFolder home;
    auto ok = invoke(home, { "file_exists", nlohmann::json { { "path", home.root() } }.dump() });
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "true\n");

    write_file(home.path("in.bin"), std::string("\0\1\2", 3));
    // The header value is percent-decoded, so the file is written as "a b.bin", the name the next
    // call reads.
    auto saved = invoke(home, { "save_binary_file", "--header", "path=" + home.root() + "/a%20b.bin", "--body", home.path("in.bin") });
    EXPECT_EQ(saved.status, 0) << saved.err;
    auto read = invoke(home, { "read_binary_file", nlohmann::json { { "path", home.root() + "/a b.bin" } }.dump(), "--out", home.path("out.bin") });
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(file_text(home.path("out.bin")), std::string("\0\1\2", 3));

    auto failed = invoke(home, { "read_text_file", R"({"path": "/nonexistent/x"})" });
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    // The error goes to stderr with the system's text and errno number, and nothing goes to
    // stdout.
    EXPECT_EQ(failed.err, "No such file or directory (os error 2)\n");

    // Command names are case-sensitive, so this name is unknown.
    auto unknown = invoke(home, { "File_exists" });
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Command File_exists not found\n");
}
