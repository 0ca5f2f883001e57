/*
 * Tests the native library code in-process: where the application data folder is found, how a
 * folder of JSON files is listed, and how items are written as JSON text. It also checks how the
 * save, list and delete commands behave through call on an AppState. LibraryHome redirects the
 * environment for each test that touches real folders, and TempFolder serves the lister tests.
 */
#include "dispatch/call.h"
#include "files/app_folders.h"
#include "library/library_items.h"
#include "library/library_json.h"
#include "library/list_json_dir.h"
#include "library_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tl;
using namespace tl::testing;

namespace {

using Json = nlohmann::json;
using Names = std::vector<std::string>;

// nested(3) gives [[[]]], so the array depth equals levels and the text is 2 * levels characters.
std::string nested(size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

// The listed objects, sorted by their "id" so that folder order does not matter.
std::vector<Json> listed(std::optional<Answered> const& answered)
{
    // json_of gives the answer's JSON text, which here is a list.
    auto list = Json::parse(json_of(answered));
    std::vector<Json> objects(list.begin(), list.end());
    // Sorting by the full dumped text gives a stable order, which is enough for comparing against
    // one-element expected lists.
    std::sort(objects.begin(), objects.end(), [](Json const& a, Json const& b) { return a.dump() < b.dump(); });
    return objects;
}

}

TEST(LibraryFolders, follow_the_environment_at_every_call)
{
    LibraryHome home;
    struct Case {
        std::optional<std::string> data;
        std::optional<std::string> home;
        std::string expected;
    } const cases[] = {
        { "/x/data", "/x/home", "/x/data/com.bramo.tessaloom" },
        { std::nullopt, "/x/home", "/x/home/.local/share/com.bramo.tessaloom" },
        { "", "/x/home", "/x/home/.local/share/com.bramo.tessaloom" },
        { "relative/data", "/x/home", "/x/home/.local/share/com.bramo.tessaloom" },
        { std::nullopt, std::nullopt, "unknown path" },
        { "relative", "also-relative", "unknown path" },
    };
    // The folder is computed anew on each call. An absolute XDG_DATA_HOME wins; an unset, empty or
    // relative one falls back to HOME/.local/share. Without an absolute HOME, the result is the
    // error "unknown path".
    for (auto const& c : cases) {
        // Each case sets or unsets both variables, so no value carries over from the previous
        // case.
        c.data ? (void)::setenv("XDG_DATA_HOME", c.data->c_str(), 1) : (void)::unsetenv("XDG_DATA_HOME");
        c.home ? (void)::setenv("HOME", c.home->c_str(), 1) : (void)::unsetenv("HOME");
        auto folder = app_data_dir();
        // app_data_dir holds either the path or the error text, and both are compared as strings.
        EXPECT_EQ(folder ? *folder : folder.error(), c.expected);
    }
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // With both variables unset, list, save and delete commands all fail with the same "unknown
    // path" error.
    AppState app;
    EXPECT_EQ(error_of(call(app, "list_drafts", Json::object())), "unknown path");
    EXPECT_EQ(error_of(call(app, "save_gauge", Json { { "gauge", { { "id", "a" } } } })), "unknown path");
    EXPECT_EQ(error_of(call(app, "delete_profile", Json { { "id", "user.a" } })), "unknown path");
}

TEST(LibraryFolders, a_fresh_installation_lists_nothing_and_has_its_folders_afterwards)
{
    LibraryHome home;
    AppState app;
    for (auto const* name : { "gauges", "profiles", "drafts" }) {
        // Listing a library folder that does not exist creates it and answers an empty list; the
        // unused argument is ignored.
        auto answered = call(app, std::string("list_") + name, Json { { "unused", 1 } });
        EXPECT_EQ(json_of(answered), "[]") << name;
        EXPECT_TRUE(std::filesystem::is_directory(home.library(name))) << name;
    }
}

TEST(LibraryFolders, a_folder_that_cannot_be_made_fails_every_command_with_the_systems_text)
{
    LibraryHome home;
    // A plain file in the place of the gauges folder makes creating that folder fail with EEXIST,
    // and every gauge command reports that system text.
    std::filesystem::create_directories(home.app_data());
    write_file(home.library("gauges"), "not a folder");
    AppState app;
    for (auto const& [name, args] : std::vector<std::pair<std::string, Json>> {
             { "list_gauges", Json::object() },
             { "save_gauge", { { "gauge", { { "id", "a" } } } } },
             { "delete_gauge", { { "id", "a" } } },
         })
        EXPECT_EQ(error_of(call(app, name, args)), "File exists (os error 17)") << name;
}

TEST(LibraryLister, lists_only_the_objects_of_a_hostile_folder_and_leaves_the_rest)
{
    TempFolder folder;
    write_file(folder.path("object.json"), R"({"id":"kept","n":[1,{"x":null}]})");
    write_file(folder.path("spaced.json"), " \n{ \"id\" : \"also\" }\n ");
    write_file(folder.path("array.json"), R"([{"id":"array"}])");
    write_file(folder.path("upper.JSON"), R"({"id":"upper"})");
    write_file(folder.path("notes.txt"), R"({"id":"text"})");
    write_file(folder.path("invalid.json"), R"({"id":"broken",)");
    write_file(folder.path(".json"), R"({"id":"hidden"})");
    write_file(folder.path("bom.json"), "\xEF\xBB\xBF{\"id\":\"bom\"}");
    // 200000 levels, far beyond the nesting limit.
    write_file(folder.path("deep.json"), "{\"a\":" + nested(200000) + "}");
    // With the outer object counted, limit.json nests max_library_nesting levels and over.json one
    // more.
    write_file(folder.path("limit.json"), "{\"a\":" + nested(max_library_nesting - 1) + "}");
    write_file(folder.path("over.json"), "{\"a\":" + nested(max_library_nesting) + "}");
    write_file(folder.path("scalar.json"), "42");
    write_file(folder.path("two.json"), R"({"id":"one"}{"id":"two"})");
    write_file(folder.path("latin1.json"), "{\"id\":\"caf\xE9\"}");
    write_file(folder.path("surrogate.json"), R"({"id":"\ud800"})");
    write_file(folder.path("huge-number.json"), R"({"id":1e400})");
    write_file(folder.path("empty.json"), "");
    ASSERT_EQ(::mkfifo(folder.path("fifo.json").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path("folder.json"));
    std::filesystem::create_symlink(folder.path("object.json"), folder.path("link.json"));
    std::filesystem::create_symlink("/dev/zero", folder.path("zero.json"));
    std::filesystem::create_symlink(folder.path("missing"), folder.path("dangling.json"));
    auto before = names_in(folder.root());

    // Only object.json, spaced.json, link.json (the same object through a symlink) and limit.json
    // come back. Arrays, scalars, other suffixes, the bare .json name and invalid or concatenated
    // JSON are skipped, along with a byte-order mark, invalid UTF-8, a lone surrogate, an
    // out-of-range number, an empty file, nesting over the limit, the fifo, the folder, /dev/zero
    // and the dangling link.
    auto texts = list_json_dir(folder.root());
    ASSERT_TRUE(texts);
    std::vector<std::string> ids, compact;
    for (size_t i = 0; i < texts->size(); ++i) {
        compact.emplace_back((*texts)[i]);
        auto object = Json::parse((*texts)[i]);
        // Only limit.json lacks an id, so it is labelled by the length of its text.
        ids.push_back(object.contains("id") ? object["id"].get<std::string>() : "<deep " + std::to_string((*texts)[i].size()) + ">");
    }
    std::sort(ids.begin(), ids.end());
    // The compact limit.json is {"a": (5 characters), then 2 * (max_library_nesting - 1) brackets,
    // then }, which comes to 2 * max_library_nesting + 4.
    EXPECT_EQ(ids, (std::vector<std::string> { "<deep " + std::to_string(2 * max_library_nesting + 4) + ">", "also", "kept", "kept" }));
    // Listing leaves the folder's entries unchanged.
    EXPECT_EQ(names_in(folder.root()), before);
    // Each text comes back compacted, so the spaces and line breaks of spaced.json are gone.
    EXPECT_NE(std::find(compact.begin(), compact.end(), R"({"id":"also"})"), compact.end());

    // respond_json_list joins the texts into the body of one JSON array.
    auto answer = respond_json_list(std::move(texts));
    ASSERT_TRUE(answer);
    EXPECT_EQ(Json::parse(answer->body).size(), 4u);
}

TEST(LibraryLister, fails_whole_when_the_folder_cannot_be_listed)
{
    TempFolder folder;
    write_file(folder.path("file"), "");
    // A folder that cannot be opened fails the whole listing with the system's text and errno
    // number.
    EXPECT_EQ(list_json_dir(folder.path("missing")).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(list_json_dir(folder.path("file")).error(), "Not a directory (os error 20)");
    // An error passes through respond_json_list unchanged, and an empty list becomes [].
    EXPECT_EQ(respond_json_list(std::unexpected("x")).error(), "x");
    EXPECT_EQ(respond_json_list(JsonObjects {})->body, "[]");
}

TEST(LibraryWriter, writes_sorted_keys_pretty_or_compact_without_a_final_line_break)
{
    auto item = Json::parse(R"({"z":[],"id":"a","b":{"y":"\"q\"\\\n\u0001é/","x":{}},"n":[1,-2,0.1,1e300,true,null]})");
    EXPECT_EQ(*library_json_text(item, JsonLayout::Compact),
        R"({"b":{"x":{},"y":"\"q\"\\\n\u0001é/"},"id":"a","n":[1,-2,0.1,1e+300,true,null],"z":[]})");
    // The pretty layout indents by two spaces and puts a space after each colon. Empty containers
    // stay {} and [], and the text ends without a line break.
    EXPECT_EQ(*library_json_text(item, JsonLayout::Pretty),
        "{\n"
        "  \"b\": {\n"
        "    \"x\": {},\n"
        "    \"y\": \"\\\"q\\\"\\\\\\n\\u0001é/\"\n"
        "  },\n"
        "  \"id\": \"a\",\n"
        "  \"n\": [\n"
        "    1,\n"
        "    -2,\n"
        "    0.1,\n"
        "    1e+300,\n"
        "    true,\n"
        "    null\n"
        "  ],\n"
        "  \"z\": []\n"
        "}");
    // A string holding invalid UTF-8 yields no text, and the call does not throw.
    EXPECT_FALSE(library_json_text(Json("bad \xFF"), JsonLayout::Compact));
}

TEST(LibraryWriter, compacts_text_between_tokens_only)
{
    std::string text = " {\n  \"a b\" : [ 1 ,\t\"x \\\" y\\\\\" ,\r\n {} ]\n}\n";
    // Whitespace outside strings is removed, tabs and CR LF included, while the spaces and the
    // escaped quote and backslash inside strings are kept.
    compact_json_text(text);
    EXPECT_EQ(text, R"({"a b":[1,"x \" y\\",{}]})");
}

TEST(LibraryWriter, measures_nesting_without_recursion)
{
    // A scalar has nesting 0, and each object or array adds one. In the third case, the path
    // object, a's array, its object and b's array gives 4.
    EXPECT_EQ(json_nesting(Json(1)), 0u);
    EXPECT_EQ(json_nesting(Json::object()), 1u);
    EXPECT_EQ(json_nesting(Json::parse(R"({"a":[1,{"b":[]}],"c":{}})")), 4u);
    auto deep = Json::parse(nested(100000));
    // By default the result is capped at one past max_library_nesting; a larger second argument
    // lets it count all 100000 levels.
    EXPECT_EQ(json_nesting(deep), max_library_nesting + 1);
    EXPECT_EQ(json_nesting(deep, 200000), 100000u);
}

TEST(LibraryCommands, store_each_item_under_its_sanitised_identifier_in_its_layout)
{
    LibraryHome home;
    AppState app;
    Json gauge = { { "name", "Speed" }, { "id", "lib.g_abc_1" }, { "gauge", { { "kind", "speed" } } } };
    Json draft = { { "z", 1 }, { "id", "draft_x/y" }, { "a", { { "c", 2 }, { "b", 3 } } } };
    // builtin here is the string "true", not a boolean, and the id does not start with builtin.,
    // so this save is accepted.
    Json profile = { { "id", "user.g_1" }, { "builtin", "true" }, { "gauges", Json::array() } };
    EXPECT_EQ(json_of(call(app, "save_gauge", Json { { "gauge", gauge } })), "null");
    EXPECT_EQ(json_of(call(app, "save_draft", Json { { "draft", draft } })), "null");
    EXPECT_EQ(json_of(call(app, "save_profile", Json { { "profile", profile } })), "null");
    // Gauges and profiles are stored in the pretty layout that dump(2) produces, while drafts are
    // stored compact; all of them use sorted keys.
    EXPECT_EQ(file_text(home.library("gauges/lib.g_abc_1.json")), gauge.dump(2));
    // The slash in draft_x/y becomes an underscore in the file name, while the id inside the file
    // keeps it.
    EXPECT_EQ(file_text(home.library("drafts/draft_x_y.json")), R"({"a":{"b":3,"c":2},"id":"draft_x/y","z":1})");
    EXPECT_EQ(file_text(home.library("profiles/user.g_1.json")), profile.dump(2));

    profile["name"] = "Later";
    EXPECT_EQ(json_of(call(app, "save_profile", Json { { "profile", profile } })), "null");
    // Saving the same id again replaces the file, so one file remains.
    EXPECT_EQ(names_in(home.library("profiles")), Names { "user.g_1.json" });
    EXPECT_EQ(listed(call(app, "list_profiles", Json::object())), std::vector<Json> { profile });
    EXPECT_EQ(listed(call(app, "list_drafts", Json::object())), std::vector<Json> { draft });

    // Delete takes the original id and sanitises it the same way to find the file.
    EXPECT_EQ(json_of(call(app, "delete_draft", Json { { "id", "draft_x/y" } })), "null");
    EXPECT_TRUE(names_in(home.library("drafts")).empty());
}

TEST(LibraryCommands, refuse_items_without_a_usable_id_and_write_nothing)
{
    LibraryHome home;
    AppState app;
    struct Case {
        std::string command, key;
        Json item;
        std::string message;
    } const cases[] = {
        { "save_gauge", "gauge", { { "id", 7 } }, "gauge has no id" },
        { "save_gauge", "gauge", Json::array({ { { "id", "a" } } }), "gauge has no id" },
        { "save_gauge", "gauge", { { "id", "" } }, "gauge has no id" },
        { "save_draft", "draft", "draft_1", "draft has no id" },
        { "save_draft", "draft", { { "name", "x" } }, "draft has no id" },
        { "save_draft", "draft", nullptr, "draft has no id" },
        { "save_profile", "profile", { { "id", nullptr } }, "profile has no id" },
        { "save_profile", "profile", { { "id", "user.a" }, { "builtin", true } }, "built-in profiles cannot be overwritten; duplicate them instead" },
        { "save_profile", "profile", { { "id", "builtin.runner" }, { "builtin", false } }, "built-in profiles cannot be overwritten; duplicate them instead" },
        { "save_gauge", "gauge", { { "id", "deep" }, { "a", Json::parse(nested(max_library_nesting)) } }, "gauge is nested too deeply" },
    };
    // Each case is refused with its message. The cases are an id that is not a non-empty string,
    // an item that is not an object, a profile marked builtin true, a profile whose id starts with
    // builtin., and nesting above max_library_nesting (one object plus max_library_nesting
    // arrays).
    for (auto const& c : cases)
        EXPECT_EQ(error_of(call(app, c.command, Json { { c.key, c.item } })), c.message) << c.item.dump().substr(0, 80);
    // Copying a value this deep would recurse past the stack, so it is moved in
    // and checked where it lies.
    Json deep_request = Json::object();
    deep_request["draft"] = Json::parse("{\"id\":\"deep\",\"a\":" + nested(100000) + "}");
    EXPECT_EQ(error_of(call(app, "save_draft", std::move(deep_request))), "draft is nested too deeply");
    // Argument errors name the key and the command, and a missing key and a wrong type have
    // different texts.
    EXPECT_EQ(error_of(call(app, "save_gauge", Json::object())), "invalid args `gauge` for command `save_gauge`: command save_gauge missing required key gauge");
    EXPECT_EQ(error_of(call(app, "delete_draft", Json { { "id", 3 } })), "invalid args `id` for command `delete_draft`: invalid type: integer `3`, expected a string");
    // None of the refused calls created even the application folder.
    EXPECT_FALSE(std::filesystem::exists(home.app_data()));

    // A string of max_library_file_bytes characters plus the rest of the item exceeds the size
    // limit. The drafts folder is created, but it stays empty.
    Json huge = { { "id", "huge" }, { "text", std::string(max_library_file_bytes, 'x') } };
    EXPECT_EQ(save_library_item(Library::Drafts, huge).error(), "draft is larger than 64 MiB");
    EXPECT_TRUE(names_in(home.library("drafts")).empty());

    // The object plus max_library_nesting - 1 arrays is exactly at the limit, so it saves and
    // lists back unchanged.
    Json nearly = { { "id", "limit" }, { "a", Json::parse(nested(max_library_nesting - 1)) } };
    EXPECT_EQ(json_of(call(app, "save_gauge", Json { { "gauge", nearly } })), "null");
    EXPECT_EQ(listed(call(app, "list_gauges", Json::object())), std::vector<Json> { nearly });
}

TEST(LibraryCommands, delete_unlinks_at_once_and_protects_the_built_in_profiles)
{
    LibraryHome home;
    AppState app;
    std::filesystem::create_directories(home.library("profiles"));
    std::filesystem::create_directory(home.library("profiles/user.folder.json"));
    // This file's capitalised name shows that the built-in check is case-sensitive.
    write_file(home.library("profiles/Builtin.runner.json"), "{}");
    struct Case {
        std::string id;
        std::string answer;
    } const cases[] = {
        { "builtin.runner", "built-in profiles cannot be deleted" },
        { "builtin.", "built-in profiles cannot be deleted" },
        { "Builtin.runner", "<ok null>" },
        { "builtin", "<ok null>" },
        { "user.unknown", "<ok null>" },
        { "user.folder", "Is a directory (os error 21)" },
    };
    // Only ids starting with lowercase builtin. are refused. Deleting a missing file counts as
    // success, and a folder in the file's place fails with EISDIR.
    for (auto const& c : cases) {
        auto answered = call(app, "delete_profile", Json { { "id", c.id } });
        EXPECT_EQ(error_of(answered), c.answer) << c.id;
        // Every answer has before_return set, refusals and errors included.
        EXPECT_TRUE(answered->before_return) << c.id;
    }
    // Only the folder remains: Builtin.runner.json was removed by its own id.
    EXPECT_EQ(names_in(home.library("profiles")), Names { "user.folder.json" });
}
