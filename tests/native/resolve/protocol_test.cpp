/*
 * Tests the text formats exchanged with the bridge: parsing the heartbeat into a status and its
 * JSON, writing job files, reading layers from JSON, and parsing result files. Parsing works on
 * strings against a fixed clock, except read_heartbeat, which reads the real file in the comms
 * folder under TempHome.
 */
#include "resolve/heartbeat.h"
#include "resolve/job_file.h"
#include "resolve/temp_home.h"
#include "resolve/text_fields.h"
#include "resolve/user_folders.h"

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using namespace tl;
using tl::testing::TempHome;

namespace {

// A fixed clock makes every age exact.
constexpr int64_t now = 1'700'000'000;

std::string status_of(std::string const& text, int64_t clock = now)
{
    return status_json(parse_heartbeat(text, clock)).dump();
}

// A heartbeat line stamped age seconds before now; a negative age puts it in the future.
std::string ts(int64_t age)
{
    return "ts=" + std::to_string(now - age) + "\n";
}

}

TEST(Heartbeat, is_fresh_from_three_seconds_ahead_to_six_behind)
{
    struct Case {
        int64_t age;
        bool running;
    } const cases[] = { { 7, false }, { 6, true }, { 0, true }, { -3, true }, { -4, false } };
    for (auto const& c : cases) {
        auto status = parse_heartbeat(ts(c.age) + "version=5\n", now);
        EXPECT_EQ(status.running, c.running) << c.age;
        EXPECT_EQ(status.ageSecs, c.age) << c.age;
    }
}

TEST(Heartbeat, reads_fields_with_trimming_later_lines_and_the_kinds_of_each)
{
    struct Case {
        std::string text;
        std::string json;
    } const cases[] = {
        { ts(0) + "version=5\nowner=1-ab\n",
            R"({"running":true,"project":null,"timeline":null,"fps":null,"width":null,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":0,"version":"5"})" },
        { "ts= \t" + std::to_string(now - 1) + " \r\nversion= 5 \r\nproject= Race day \r\ntimeline=Main=edit\nfps=29.97\nwidth=+1920\nheight=1080\nvideoTracks=3\nstartFrame=-86400\nhasTimeline=1\n",
            R"({"running":true,"project":" Race day ","timeline":"Main=edit","fps":29.97,"width":1920,"height":1080,"videoTracks":3,"startFrame":-86400,"ageSecs":1,"version":"5"})" },
        // A later number that fails leaves the field empty; a later empty name is skipped.
        { ts(0) + "project=A\nproject=\nversion=5\nversion= \nwidth=10\nwidth=ten\nfps=nan\nheight=-1\nvideoTracks=4294967296\nstartFrame=1.5\n",
            R"({"running":true,"project":"A","timeline":null,"fps":null,"width":null,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":0,"version":"5"})" },
        { ts(0) + "fps=inf\nwidth=4294967295\nts=x\n",
            R"({"running":false,"project":null,"timeline":null,"fps":null,"width":4294967295,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":null,"version":null})" },
        { "ts=+-5\n", R"({"running":false,"project":null,"timeline":null,"fps":null,"width":null,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":null,"version":null})" },
        { "garbage without equals\n=\n", R"({"running":false,"project":null,"timeline":null,"fps":null,"width":null,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":null,"version":null})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(status_of(c.text), c.json) << c.text;
}

TEST(Heartbeat, an_age_that_overflows_is_not_running)
{
    // now minus a stamp near the int64 minimum overflows, so there is no age.
    for (int64_t stamp : { std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() + 5 }) {
        auto status = parse_heartbeat("ts=" + std::to_string(stamp) + "\n", now);
        EXPECT_FALSE(status.running);
        EXPECT_FALSE(status.ageSecs);
    }
    // now minus the int64 maximum is negative and fits, so the age is reported, but far in the
    // future means not running.
    auto far_ahead = parse_heartbeat("ts=" + std::to_string(std::numeric_limits<int64_t>::max()) + "\n", now);
    EXPECT_FALSE(far_ahead.running);
    EXPECT_EQ(far_ahead.ageSecs, now - std::numeric_limits<int64_t>::max());
}

TEST(Heartbeat, file_that_is_missing_not_utf8_or_not_a_regular_file_means_not_running)
{
    TempHome home;
    auto none = status_json(read_heartbeat()).dump();
    EXPECT_EQ(none, R"({"running":false,"project":null,"timeline":null,"fps":null,"width":null,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":null,"version":null})");
    auto dir = create_comms_dir();
    ASSERT_TRUE(dir);
    std::string const file = *dir + "/heartbeat.txt";
    std::string const fresh = "ts=" + std::to_string(unix_seconds()) + "\nproject=";
    tl::testing::write_file(file, fresh + "Caf\xC3\xA9\n");
    EXPECT_TRUE(read_heartbeat().running);
    EXPECT_EQ(read_heartbeat().project, "Caf\xC3\xA9");
    // A byte that is not valid UTF-8 makes the whole heartbeat read as missing.
    tl::testing::write_file(file, fresh + "Caf\xE9\n");
    EXPECT_EQ(status_json(read_heartbeat()).dump(), none);
    ::unlink(file.c_str());
    // A FIFO in place of the file gives the same all-null status instead of being read.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(status_json(read_heartbeat()).dump(), none);
}

// Tabs, CR and LF in fields each become a space, so "Speed\tkm/h\r\nnext=1" becomes "Speed km/h
// next=1" and cannot start a new key line. Numbers use the shortest round-trip form without
// exponents: 1e-7 becomes 0.0000001, 1e21 becomes a 1 with 21 zeros, and 1.0 becomes 1.
TEST(JobFile, desktop_form_with_one_line_fields_and_shortest_numbers)
{
    JobRequest job;
    job.layers = {
        { "/out/Tessaloom-Resolve/a b.mov", "Speed\tkm/h\r\nnext=1", 0.5, 1.0, 0.1, 1.0 / 3 },
        { "/out/\nx.mov", "", 0, 1e-7, 1e21, -0.25 },
    };
    job.mode = "separate\n";
    job.position = "playhead";
    job.exportWidth = 1920;
    job.exportHeight = 1080;
    job.sendId = "m1\tx";
    job.recordFrame = 0;
    EXPECT_EQ(job_text("1700000000123", job),
        "id=1700000000123\nmode=separate \nposition=playhead\nsend=m1 x\nrecordFrame=0\nexportWidth=1920\nexportHeight=1080\n"
        "layer=/out/Tessaloom-Resolve/a b.mov\tSpeed km/h  next=1\t0.5\t1\t0.1\t0.3333333333333333\n"
        "layer=/out/ x.mov\t\t0\t0.0000001\t1000000000000000000000\t-0.25\n");
    job.recordFrame.reset();
    // Without a recordFrame the line is left out entirely.
    EXPECT_EQ(job_text("1", job).find("recordFrame"), std::string::npos);
}

// Layers are read as objects, with extra keys ignored, or as six-element arrays, and mixed forms
// are allowed. Errors carry the reader's own messages, and an array that is too long gets a
// different message from one that is too short.
TEST(JobFile, layers_read_as_objects_or_arrays_of_six_with_the_readers_messages)
{
    struct Case {
        std::string json;
        std::string error;
    } const cases[] = {
        { R"([{"path":"/a","name":"n","x":0,"y":0.5,"w":1,"h":1,"extra":true}, ["/b","m",0,0,1,1]])", "" },
        { R"([["/b","m",0,0,1]])", "invalid length 5, expected struct Layer with 6 elements" },
        { R"([["/b","m",0,0,1,1,7]])", "invalid length 7, expected fewer elements in array" },
        { R"([["/b",5,0,0,1,1]])", "invalid type: integer `5`, expected a string" },
        { R"([{"path":"/a","name":"n","x":0,"y":0,"w":1}])", "missing field `h`" },
        { R"([{"path":"/a","name":"n","x":"0","y":0,"w":1,"h":1}])", "invalid type: string \"0\", expected f64" },
        { R"(["/a"])", "invalid type: string \"/a\", expected struct Layer" },
        { R"([null])", "invalid type: null, expected struct Layer" },
    };
    for (auto const& c : cases) {
        auto layers = read_layers(nlohmann::json::parse(c.json));
        EXPECT_EQ(layers ? std::string() : layers.error(), c.error) << c.json;
    }
    auto layers = read_layers(nlohmann::json::parse(cases[0].json));
    ASSERT_TRUE(layers);
    EXPECT_EQ((*layers)[1].path, "/b");
    EXPECT_EQ((*layers)[0].y, 0.5);
}

// ok is true only for exactly "1" after trimming, so "01" is false, and a later ok line wins. The
// message is kept untrimmed. Frames round half away from zero, so 12.5 gives 13 and -12.5 gives
// -13. Values out of range saturate to the int64 limits, NaN gives 0, and text or an empty value
// gives null.
TEST(JobResult, desktop_reader_trims_ok_keeps_the_message_and_rounds_the_frame)
{
    struct Case {
        std::string text;
        std::string json;
    } const cases[] = {
        { "id=1\nok=1\nmessage= Added 1 = one \nframe=120\n", R"({"ok":true,"message":" Added 1 = one ","frame":120})" },
        { "id=1\r\nok=1 \r\nmessage=m\r\nframe= 12.5 \r\n", R"({"ok":true,"message":"m","frame":13})" },
        { "ok=01\nframe=-12.5\n", R"({"ok":false,"message":"","frame":-13})" },
        { "ok=1\nok=0\nframe=\n", R"({"ok":false,"message":"","frame":null})" },
        { "frame=1e300\n", R"({"ok":false,"message":"","frame":9223372036854775807})" },
        { "frame=-inf\n", R"({"ok":false,"message":"","frame":-9223372036854775808})" },
        { "frame=NaN\n", R"({"ok":false,"message":"","frame":0})" },
        { "frame=9223372036854775807\n", R"({"ok":false,"message":"","frame":9223372036854775807})" },
        { "frame=twelve\n", R"({"ok":false,"message":"","frame":null})" },
        { "", R"({"ok":false,"message":"","frame":null})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(result_json(parse_result(c.text)).dump(), c.json) << c.text;
    // The last id line wins, and it is trimmed. Without any id line the answer is empty.
    EXPECT_EQ(text_id("id=5\nid= 42 \r\nok=1\n"), "42");
    EXPECT_EQ(text_id("ok=1\n"), "");
}
