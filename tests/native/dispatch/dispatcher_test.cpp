/*
 * Tests the dispatcher and its command table through call(). Each request goes to invoke_handler,
 * and the test inspects its single answer. inline_commands names the commands expected to run on
 * the request thread. Every other command must answer from a worker thread named tl-worker. The
 * cases cover exact name matching, argument reading order and messages, header reading by raw-body
 * commands, concurrent calls, oversized or malformed input, and the JSON description of the table.
 */
#include "dispatch/call.h"
#include "dispatch/command_table.h"
#include "resolve/temp_home.h"

#include <gtest/gtest.h>

#include <set>

using namespace tl;
using tl::testing::call;
using tl::testing::error_of;
using tl::testing::json_of;

namespace {

// An empty object. Commands read it and answer, often with a missing-key error, which still counts
// as an answer for the thread checks.
nlohmann::json const no_args = nlohmann::json::object();

// Must agree with the table: each table entry marked RequestThread must appear here, and no other
// entry may.
std::set<std::string> const inline_commands = {
    "set_quit_guard", "resolve_install_state", "resolve_install_bridge", "resolve_prepare_layers_dir", "file_exists",
    "delete_gauge", "delete_profile", "delete_draft", "resolve_status", "auth_listen",
};

}

TEST(Dispatcher, knows_exactly_the_38_commands_and_where_each_runs)
{
    auto names = command_names();
    EXPECT_EQ(names.size(), 38u);
    // Equal sizes with the set prove that no command name is listed twice.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 38u);
    for (auto name : names) {
        auto const* entry = find_command(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->runs == Runs::RequestThread, inline_commands.contains(std::string(name))) << name;
    }
}

TEST(Dispatcher, leaves_names_that_are_not_exactly_a_command_unhandled)
{
    AppState app;
    // Case changes, surrounding spaces and an empty name all leave the request unhandled, so call
    // returns nullopt.
    for (std::string name : { "Set_quit_guard", "set_quit_guard ", " file_exists", "FILE_EXISTS", "" })
        EXPECT_FALSE(call(app, name, no_args)) << name;
    // The first name is twelve bytes, a command name plus a trailing NUL. Matching uses the full
    // length, so the extra byte makes it unknown, as does a name that is only a prefix.
    for (std::string name : { std::string("file_exists\0", 12), std::string("set_quit_guar") })
        EXPECT_FALSE(call(app, name, no_args)) << name;
}

TEST(Dispatcher, answers_inline_commands_on_the_callers_thread_before_returning)
{
    // The bridge's install writes into the home folder.
    tl::testing::TempHome home;
    AppState app;
    for (auto name : inline_commands) {
        auto answered = call(app, name, no_args);
        ASSERT_TRUE(answered) << name;
        // Both checks together show the answer came synchronously on the calling thread.
        EXPECT_TRUE(answered->before_return) << name;
        EXPECT_EQ(answered->thread, std::this_thread::get_id()) << name;
    }
}

TEST(Dispatcher, answers_tasks_from_another_thread)
{
    AppState app;
    for (auto name : command_names()) {
        if (inline_commands.contains(std::string(name)))
            continue;
        auto answered = call(app, std::string(name), no_args);
        ASSERT_TRUE(answered) << name;
        EXPECT_NE(answered->thread, std::this_thread::get_id()) << name;
        // The name comes from pthread_getname_np inside the resolve callback in call.h.
        EXPECT_EQ(answered->thread_name, "tl-worker") << name;
    }
}

TEST(Dispatcher, set_quit_guard_reads_a_boolean_and_answers_null)
{
    AppState app;
    EXPECT_EQ(json_of(call(app, "set_quit_guard", nlohmann::json { { "on", true } })), "null");
    // Unlisted keys are ignored, and the answer body is the JSON text null.
    EXPECT_EQ(json_of(call(app, "set_quit_guard", nlohmann::json { { "on", false }, { "extra", 1 } })), "null");
    EXPECT_EQ(error_of(call(app, "set_quit_guard", no_args)),
        "invalid args `on` for command `set_quit_guard`: command set_quit_guard missing required key on");
    EXPECT_EQ(error_of(call(app, "set_quit_guard", nlohmann::json { { "on", "yes" } })),
        "invalid args `on` for command `set_quit_guard`: invalid type: string \"yes\", expected a boolean");
    // An empty RawBodyRequest sent to a command that reads JSON keys fails on its first key with
    // the bytes-payload message.
    EXPECT_EQ(error_of(call(app, "set_quit_guard", RawBodyRequest {})),
        "invalid args `on` for command `set_quit_guard`: command set_quit_guard expected a value for key on but the IPC call used a bytes payload");
}

TEST(Dispatcher, reads_arguments_in_table_order_before_any_work)
{
    AppState app;
    struct Case {
        std::string command;
        nlohmann::json args;
        std::string expected;
    } const cases[] = {
        { "fetch_map_tile", { { "provider", "osm" }, { "z", -1 }, { "x", 1 }, { "y", 1 } },
            "invalid args `z` for command `fetch_map_tile`: invalid value: integer `-1`, expected u32" },
        { "fetch_map_tile", { { "provider", "osm" }, { "z", 1.5 }, { "x", 1 }, { "y", 1 } },
            "invalid args `z` for command `fetch_map_tile`: invalid type: floating point `1.5`, expected u32" },
        { "fetch_map_tile", { { "provider", "osm" }, { "z", 1 }, { "x", 1 }, { "y", 1 }, { "key", 7 } },
            "invalid args `key` for command `fetch_map_tile`: invalid type: integer `7`, expected a string" },
        { "fetch_map_tile", { { "provider", "osm" }, { "z", 20 }, { "x", 1 }, { "y", 1 } }, "zoom out of range" },
        { "video_begin", { { "width", 1920 }, { "height", 1080 }, { "fps", "30" } },
            "invalid args `fps` for command `video_begin`: invalid type: string \"30\", expected f64" },
        { "video_begin", { { "width", 1920 }, { "height", 1080 }, { "fps", 30 }, { "outPath", "/tmp/x.mp4" }, { "format", "mp4" }, { "gpu", false }, { "proresFast", false } },
            "invalid args `encoded` for command `video_begin`: command video_begin missing required key encoded" },
        { "resolve_send_job", { { "layers", nlohmann::json::object() } },
            "invalid args `layers` for command `resolve_send_job`: invalid type: map, expected a sequence" },
        { "resolve_send_job", { { "layers", nlohmann::json::array() }, { "mode", "separate" }, { "position", "start" }, { "exportWidth", 1920 }, { "exportHeight", 1080 }, { "sendId", "s1" }, { "recordFrame", 1.5 } },
            "invalid args `recordFrame` for command `resolve_send_job`: invalid type: floating point `1.5`, expected i64" },
        { "resolve_send_job", { { "layers", nlohmann::json::array() }, { "mode", "separate" }, { "position", "start" }, { "exportWidth", 1920 }, { "exportHeight", 1080 }, { "sendId", "s1" } },
            "No layers to send." },
        { "delete_project", { { "file", "/p/a.overlay.json" }, { "folder", 3 } },
            "invalid args `folder` for command `delete_project`: invalid type: integer `3`, expected a string" },
        { "delete_project", { { "file", "/p/notes.txt" } }, "not a project file" },
        { "reverse_geocode", { { "lat", 1 }, { "lon", nullptr } },
            "invalid args `lon` for command `reverse_geocode`: invalid type: null, expected f64" },
        { "save_gauge", no_args, "invalid args `gauge` for command `save_gauge`: command save_gauge missing required key gauge" },
        { "save_draft", { { "draft", nullptr } }, "draft has no id" },
        { "delete_profile", { { "id", "builtin.runner" } }, "built-in profiles cannot be deleted" },
        { "delete_gauge", { { "id", 5 } }, "invalid args `id` for command `delete_gauge`: invalid type: integer `5`, expected a string" },
        { "auth_listen", { { "state", 5 } }, "invalid args `state` for command `auth_listen`: invalid type: integer `5`, expected a string" },
        { "parse_telemetry", { { "path", "/x.gpx" }, { "gate", 5 } }, "invalid args `gate` for command `parse_telemetry`: " },
    };
    for (auto const& c : cases) {
        auto message = error_of(call(app, c.command, c.args));
        // The gate detail is not fixed, so an expected text ending in ": " is matched as a prefix.
        if (c.expected.ends_with(": "))
            EXPECT_TRUE(message.starts_with(c.expected)) << c.command << ": " << message;
        else
            EXPECT_EQ(message, c.expected) << c.command;
    }
}

TEST(Dispatcher, raw_body_commands_read_their_headers_before_refusing_json)
{
    AppState app;
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string command;
        Headers headers;
        std::string expected;
    } const cases[] = {
        { "save_binary_file", {}, "missing path header" },
        { "save_binary_file", { { "path", "/tmp/caf\xC3\xA9" } }, "failed to convert header to a str" },
        { "save_binary_file", { { "path", "%C3" } }, "incomplete utf-8 byte sequence from index 0" },
        { "save_binary_file", { { "path", "/tmp/x.bin" } }, "expected raw body" },
        { "video_write", { { "rawlen", "12a" }, { "lens", "1" } }, "missing rawlen header" },
        { "video_write", { { "rawlen", "12" } }, "missing lens header" },
        { "video_write", { { "rawlen", "+12" }, { "lens", "" } }, "expected raw body" },
        { "video_write_raw", {}, "no active encoder" },
        { "write_frames_rgba", { { "dir", "/tmp" } }, "missing prefix header" },
        { "write_frames_rgba", { { "dir", "/tmp" }, { "prefix", "f" }, { "start", "0" }, { "count", "-1" } }, "invalid digit found in string" },
        { "write_frames_rgba", { { "dir", "/tmp" }, { "prefix", "f" }, { "start", "0" }, { "count", "1" }, { "width", "2" }, { "height", "2" }, { "pad", "" } },
            "cannot parse integer from empty string" },
        { "write_frames_rgba", { { "dir", "/tmp" }, { "prefix", "f" }, { "start", "0" }, { "count", "1" }, { "width", "2" }, { "height", "2" }, { "pad", "4" }, { "lens", "5" } },
            "expected raw body" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(error_of(call(app, c.command, no_args, c.headers)), c.expected) << c.command;
}

TEST(Dispatcher, two_parse_telemetry_calls_at_once_both_answer)
{
    AppState app;
    // Two threads call at the same moment. Both must answer from a worker, each with the
    // missing-file error for its own path.
    std::vector<std::future<std::optional<tl::testing::Answered>>> calls;
    for (int i = 0; i < 2; ++i)
        calls.push_back(std::async(std::launch::async, [&app, i] {
            return call(app, "parse_telemetry", nlohmann::json { { "path", "/nonexistent/" + std::to_string(i) + ".gpx" } });
        }));
    for (auto& pending : calls) {
        auto answered = pending.get();
        ASSERT_TRUE(answered);
        EXPECT_EQ(answered->thread_name, "tl-worker");
        EXPECT_EQ(error_of(answered), "io error: No such file or directory (os error 2)");
    }
}

TEST(Dispatcher, survives_hostile_input)
{
    AppState app;
    // 8 << 20 is 8388608 bytes, used both as an argument value and as a command name.
    std::string const huge(8 << 20, 'x');
    EXPECT_TRUE(error_of(call(app, "set_quit_guard", nlohmann::json { { "on", huge } })).starts_with("invalid args `on`"));
    EXPECT_EQ(error_of(call(app, "file_exists", nlohmann::json("not an object"))),
        "invalid args `path` for command `file_exists`: command file_exists missing required key path");
    // The path is five bytes with a NUL after the slash. It answers false, whereas reading only up
    // to the NUL would give "/", which exists.
    EXPECT_EQ(json_of(call(app, "file_exists", nlohmann::json { { "path", std::string("/\0etc", 5) } })), "false");
    // The first "%" is followed by two non-hex characters, so decoding fails before the body is
    // touched.
    EXPECT_EQ(error_of(call(app, "save_binary_file", RawBodyRequest { huge, { { "path", std::string(5000, '%') } } })),
        "invalid digit found in string");
    EXPECT_FALSE(call(app, huge, no_args));
}

TEST(Dispatcher, describes_its_table_with_bodies_and_arguments)
{
    // The description is a JSON array with one entry per command: its name, runs ("inline" for the
    // request thread), body ("raw" for four commands), and args with key, type and optional.
    auto described = nlohmann::json::parse(describe_commands());
    ASSERT_EQ(described.size(), command_names().size());
    std::set<std::string> raw;
    for (auto const& command : described) {
        auto name = command["name"].get<std::string>();
        EXPECT_EQ(command["runs"] == "inline", inline_commands.contains(name)) << name;
        if (command["body"] == "raw")
            raw.insert(name);
    }
    EXPECT_EQ(raw, (std::set<std::string> { "save_binary_file", "video_write", "video_write_raw", "write_frames_rgba" }));
    // Dereferencing assumes video_begin is described. The args indexes follow the table's reading
    // order.
    auto video_begin = *std::find_if(described.begin(), described.end(), [](auto const& c) { return c["name"] == "video_begin"; });
    EXPECT_EQ(video_begin["args"][0], (nlohmann::json { { "key", "width" }, { "type", "u32" }, { "optional", false } }));
    EXPECT_EQ(video_begin["args"][8], (nlohmann::json { { "key", "source" }, { "type", "string" }, { "optional", true } }));
}
