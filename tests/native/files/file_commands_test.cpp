/*
 * Tests the file commands, both called directly and through the dispatcher's call. Saving creates
 * missing folders, and reading text checks UTF-8 but keeps a byte order mark. Errors read "<system
 * text> (os error N)", deleting a missing path succeeds and file_exists follows links. Through
 * call, a raw-body save takes a percent-encoded path header, and a binary read answers with bytes.
 */
#include "dispatch/call.h"
#include "files/file_commands.h"
#include "files/temp_folder.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::testing;

namespace {

template<typename T>
std::string error_text(std::expected<T, std::string> const& result)
{
    // Success shows as "<ok>", so a failed expectation shows whether the call succeeded.
    return result ? "<ok>" : result.error();
}

}

TEST(FileCommands, save_text_file_creates_missing_folders_and_empty_files)
{
    TempFolder folder;
    // The missing folders "a" and "b c", including the space, are created by the save.
    auto path = folder.path("a/b c/notes.txt");
    ASSERT_TRUE(save_text_file(path, "h\xC3\xA9llo"));
    EXPECT_EQ(file_text(path), "h\xC3\xA9llo");
    ASSERT_TRUE(save_text_file(path, ""));
    EXPECT_EQ(file_text(path), "");
    EXPECT_EQ(*read_text_file(path), "");
}

TEST(FileCommands, read_text_file_keeps_a_byte_order_mark_and_refuses_invalid_utf8)
{
    TempFolder folder;
    write_file(folder.path("bom.txt"), "\xEF\xBB\xBFtext");
    write_file(folder.path("bad.txt"), "ok\xFFok");
    EXPECT_EQ(*read_text_file(folder.path("bom.txt")), "\xEF\xBB\xBFtext");
    EXPECT_EQ(error_text(read_text_file(folder.path("bad.txt"))), "stream did not contain valid UTF-8");
    // The length argument keeps the embedded NUL, which a plain literal would end at.
    std::string binary("\0\xFF\x01zz", 5);
    write_file(folder.path("bytes.bin"), binary);
    EXPECT_EQ(*read_binary_file(folder.path("bytes.bin")), binary);
}

TEST(FileCommands, report_the_systems_text)
{
    TempFolder folder;
    write_file(folder.path("file"), "x");
    std::filesystem::create_directory(folder.path("dir"));
    auto const enoent = "No such file or directory (os error 2)";
    auto const enotdir = "Not a directory (os error 20)";
    auto const eisdir = "Is a directory (os error 21)";
    EXPECT_EQ(error_text(read_text_file(folder.path("missing"))), enoent);
    EXPECT_EQ(error_text(read_text_file(folder.path("dir"))), eisdir);
    EXPECT_EQ(error_text(read_binary_file(folder.path("file/x"))), enotdir);
    EXPECT_EQ(error_text(save_text_file(folder.path("file/sub/x.txt"), "x")), enotdir);
    // With the file as the direct parent, the save reports EEXIST, unlike the ENOTDIR one level
    // deeper.
    EXPECT_EQ(error_text(save_text_file(folder.path("file/x.txt"), "x")), "File exists (os error 17)");
    EXPECT_EQ(error_text(save_binary_file(folder.path("dir"), "x")), eisdir);
    EXPECT_EQ(error_text(delete_file(folder.path("dir"))), eisdir);
    EXPECT_EQ(error_text(delete_file(folder.path("file/x"))), enotdir);
    // The length of 12 keeps the NUL inside the path, which is refused with its own message.
    EXPECT_EQ(error_text(read_text_file(std::string("/etc\0/passwd", 12))), "file name contained an unexpected NUL byte");
    EXPECT_EQ(file_text(folder.path("file")), "x");
}

TEST(FileCommands, delete_file_of_a_missing_path_succeeds_and_file_exists_follows_links)
{
    TempFolder folder;
    write_file(folder.path("file"), "x");
    // Deleting a path that does not exist counts as success.
    EXPECT_TRUE(delete_file(folder.path("missing")));
    EXPECT_TRUE(delete_file(folder.path("file")));
    EXPECT_FALSE(file_exists(folder.path("file")));
    EXPECT_TRUE(file_exists(folder.root()));
    std::filesystem::create_symlink(folder.path("gone"), folder.path("dangling"));
    // A link to a missing target reads as not existing.
    EXPECT_FALSE(file_exists(folder.path("dangling")));
}

TEST(FileCommands, binary_round_trip_through_the_dispatcher)
{
    TempFolder folder;
    AppState app;
    std::string bytes(3 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + (i >> 11));
    // "My clips #1+2 é/a.bin", as the page encodes it.
    auto encoded = folder.root() + "/My%20clips%20%231%2B2%20%C3%A9/a.bin";
    auto decoded = folder.root() + "/My clips #1+2 \xC3\xA9/a.bin";
    // The path arrives percent-encoded in a header. Reading back by the decoded path shows it was
    // decoded before use.
    auto saved = call(app, "save_binary_file", RawBodyRequest { bytes, { { "path", encoded } } });
    ASSERT_TRUE(saved && saved->result) << error_of(saved);
    // A save answers with the JSON text "null".
    EXPECT_EQ(saved->result->body, "null");
    auto read = call(app, "read_binary_file", nlohmann::json { { "path", decoded } });
    ASSERT_TRUE(read && read->result) << error_of(read);
    EXPECT_EQ(read->result->kind, CommandAnswer::Kind::Bytes);
    EXPECT_TRUE(read->result->body == bytes);
    // json_of shows a failed call as "<error …>" with the system text.
    EXPECT_EQ(json_of(call(app, "read_text_file", nlohmann::json { { "path", folder.root() + "/none" } })),
        "<error No such file or directory (os error 2)>");
    EXPECT_EQ(json_of(call(app, "save_text_file", nlohmann::json { { "path", folder.root() + "/t.json" }, { "contents", "{\"a\":\"\\u00e9\"}" } })), "null");
    EXPECT_EQ(json_of(call(app, "read_text_file", nlohmann::json { { "path", folder.root() + "/t.json" } })), "\"{\\\"a\\\":\\\"\\\\u00e9\\\"}\"");
    EXPECT_EQ(json_of(call(app, "delete_file", nlohmann::json { { "path", folder.root() + "/t.json" } })), "null");
    EXPECT_EQ(json_of(call(app, "file_exists", nlohmann::json { { "path", folder.root() + "/t.json" } })), "false");
}
