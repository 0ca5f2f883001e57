/*
 * Checks that library items saved by one invoke process are found by later processes, and that
 * concurrent processes never expose partial files. Two writer processes repeatedly save gauges
 * with the same id while a third process lists the gauges. Every listing must hold exactly one
 * item that equals what item() builds for its writer and round. The gauges folder must end holding
 * only that item's file.
 */
#include "invoke/invoke_process.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

using namespace tl::testing;

namespace {

using Json = nlohmann::json;

// The number of saves per writer and the number of listings made by the lister.
constexpr int rounds = 150;

// The pad repeats the writer's first letter and grows with n, so a listing check can rebuild the
// exact item from its own writer and n fields.
Json item(std::string const& writer, int n)
{
    // Large enough that a reader catching a half-written file would see it.
    return { { "id", "lib.shared" }, { "writer", writer }, { "n", n }, { "pad", std::string(20000 + n, writer[0]) } };
}

std::string script_of(std::vector<Json> const& lines)
{
    std::string text;
    for (auto const& line : lines)
        text += line.dump() + "\n";
    return text;
}

}

TEST(LibraryProcesses, saved_items_list_again_in_a_new_process)
{
    TempFolder home;
    std::vector<Json> const script = {
        { { "cmd", "save_gauge" }, { "args", { { "gauge", { { "id", "lib.g_1" }, { "name", "Speed" } } } } } },
        { { "cmd", "save_profile" }, { "args", { { "profile", { { "id", "user.g_2" }, { "builtin", false } } } } } },
        { { "cmd", "save_draft" }, { "args", { { "draft", { { "id", "draft_3" } } } } } },
    };
    write_file(home.path("save.jsonl"), script_of(script));
    // The whole script runs in one process; each listing below runs in a fresh one.
    auto saved = invoke(home, { "--script", home.path("save.jsonl") });
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Each save answers with an ok of null.
    EXPECT_EQ(saved.out, "{\"ok\":null}\n{\"ok\":null}\n{\"ok\":null}\n");
    struct Case {
        std::string command;
        Json expected;
    } const cases[] = {
        { "list_gauges", Json::parse(R"([{"id":"lib.g_1","name":"Speed"}])") },
        { "list_profiles", Json::parse(R"([{"builtin":false,"id":"user.g_2"}])") },
        { "list_drafts", Json::parse(R"([{"id":"draft_3"}])") },
    };
    // The answers are compared as parsed JSON, so the key order in the stored file does not
    // matter.
    for (auto const& c : cases) {
        auto listed = invoke(home, { c.command });
        ASSERT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(Json::parse(listed.out), c.expected) << c.command;
    }
}

TEST(LibraryProcesses, two_writers_and_a_lister_see_whole_items_and_leave_no_temporary_file)
{
    TempFolder home;
    // This first save creates the item before the race starts, so every listing can require
    // exactly one item.
    write_file(home.path("first.jsonl"), script_of({ { { "cmd", "save_gauge" }, { "args", { { "gauge", item("a", 0) } } } } }));
    ASSERT_EQ(invoke(home, { "--script", home.path("first.jsonl") }).status, 0);

    std::vector<Json> a, b, lists;
    for (int i = 0; i < rounds; ++i) {
        a.push_back({ { "cmd", "save_gauge" }, { "args", { { "gauge", item("a", i) } } } });
        b.push_back({ { "cmd", "save_gauge" }, { "args", { { "gauge", item("b", i) } } } });
        lists.push_back({ { "cmd", "list_gauges" } });
    }
    write_file(home.path("a.jsonl"), script_of(a));
    write_file(home.path("b.jsonl"), script_of(b));
    write_file(home.path("list.jsonl"), script_of(lists));
    // The three processes run at the same time, and their tags keep their output files apart.
    auto writer_a = start_invoke(home, { "--script", home.path("a.jsonl") }, "a");
    auto writer_b = start_invoke(home, { "--script", home.path("b.jsonl") }, "b");
    auto lister = start_invoke(home, { "--script", home.path("list.jsonl") }, "list");
    // finish_invoke is called only after all three processes have started, so the waits do not
    // serialize the runs.
    auto ran_a = finish_invoke(writer_a), ran_b = finish_invoke(writer_b), listed = finish_invoke(lister);
    ASSERT_EQ(ran_a.status, 0) << ran_a.err;
    ASSERT_EQ(ran_b.status, 0) << ran_b.err;
    ASSERT_EQ(listed.status, 0) << listed.err;

    std::istringstream lines(listed.out);
    int seen = 0;
    for (std::string line; std::getline(lines, line); ++seen) {
        auto answer = Json::parse(line);
        ASSERT_TRUE(answer.contains("ok")) << line.substr(0, 200);
        // Both writers use the id lib.shared, so the file is replaced in place, and a listing must
        // never show two items or none.
        ASSERT_EQ(answer["ok"].size(), 1u) << "listing " << seen;
        auto const& got = answer["ok"][0];
        // Rebuilding the item from its own writer and n catches a mix of two writes or a truncated
        // pad.
        EXPECT_EQ(got, item(got["writer"], got["n"])) << "listing " << seen;
    }
    EXPECT_EQ(seen, rounds);
    // After all the replacements, the application's gauges folder holds only the item's own file,
    // with nothing left beside it.
    EXPECT_EQ(names_in(home.path("data/com.bramo.tessaloom/gauges")), std::vector<std::string> { "lib.shared.json" });
}
