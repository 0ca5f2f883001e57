/*
 * Runs the installed bridge script end to end. A real luajit child runs under a Lua host that
 * fakes the editor and logs each API call it receives. The test installs the script through the
 * command layer, waits for the bridge's heartbeat, sends one overlay layer, checks the logged
 * editor calls, and then installs again so that the bridge stops. Bridge owns the child process:
 * it kills and reaps the child on destruction unless wait_exit has already reaped it.
 */
#include "dispatch/call.h"
#include "resolve/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the interpreter inherits this process's environment variables.
extern char** environ;

using namespace tl;
using tl::testing::call;
using tl::testing::file_text;
using tl::testing::json_of;
using tl::testing::TempHome;

namespace {

// The installed script under the real luajit, inside the fake editor.
class Bridge {
public:
    // The child gets the host script, the Lua test folder, the installed script path and the log
    // path where the fake editor records each call.
    Bridge(std::string const& script, std::string const& log, std::string const& console)
    {
        std::string const host = TESSALOOM_SOURCE_DIR "/tests/lua/e2e_host.lua";
        std::string const tests = TESSALOOM_SOURCE_DIR "/tests/lua";
        std::vector<std::string> args { "luajit", host, tests, script, log };
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes to the console file, created or truncated with mode
        // 0600, so the test can read what the bridge printed.
        posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawnp looks up luajit on PATH. started() reports false when the spawn fails.
        m_started = posix_spawnp(&m_pid, "luajit", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Bridge()
    {
        // The child is killed and reaped only if it was spawned and not yet collected. This stops
        // a failed test from leaving the interpreter running, and it avoids signalling a pid that
        // was already reaped.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_started; }

    // The exit status once it ends by itself, nullopt if it does not.
    std::optional<int> wait_exit()
    {
        // Polls up to 400 times, 50 ms apart, so it waits about 20 seconds at most.
        for (int i = 0; i < 400; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                // A child that ended by a signal rather than by exiting reports -1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
    bool m_started = false;
    // Set once waitpid has collected the child, so the destructor leaves it alone.
    bool m_reaped = false;
};

}

TEST(BridgeEndToEnd, install_run_status_send_and_stop)
{
    TempHome home;
    AppState app;
    nlohmann::json const none = nlohmann::json::object();
    // The first install writes the script and answers its path as a JSON string.
    auto installed = call(app, "resolve_install_bridge", none);
    ASSERT_TRUE(installed && installed->result) << json_of(installed);
    std::string const script = nlohmann::json::parse(installed->result->body).get<std::string>();

    Bridge bridge(script, home.path("editor.log"), home.path("console.txt"));
    ASSERT_TRUE(bridge.started());

    nlohmann::json status;
    // Polls the status for up to about 20 seconds until the bridge's heartbeat reads as running.
    for (int i = 0; i < 400; ++i) {
        status = nlohmann::json::parse(json_of(call(app, "resolve_status", none)));
        if (status["running"] == true)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(status["running"], true) << status.dump();
    // These values can only have come from the fake editor, through the heartbeat the bridge
    // wrote.
    EXPECT_EQ(status["project"], "Race day");
    EXPECT_EQ(status["timeline"], "Main edit");
    EXPECT_EQ(status["fps"], 25);
    EXPECT_EQ(status["width"], 1920);
    EXPECT_EQ(status["height"], 1080);
    EXPECT_EQ(status["videoTracks"], 1);
    EXPECT_EQ(status["startFrame"], 86400);
    EXPECT_EQ(status["version"], "5");

    auto layers_dir = call(app, "resolve_prepare_layers_dir", nlohmann::json { { "outputDir", home.path("out") } });
    // The layer file is written inside the answered folder, so the path handed to the import
    // exists.
    std::string const layer = nlohmann::json::parse(layers_dir->result->body).get<std::string>() + "/speed.mov";
    tl::testing::write_file(layer, "rendered");
    // With recordFrame null, the answered frame 86400 equals the timeline's start frame reported
    // in the status.
    auto sent = call(app, "resolve_send_job",
        nlohmann::json { { "layers", { { { "path", layer }, { "name", "Speed" }, { "x", 0.25 }, { "y", 0.5 }, { "w", 0.5 }, { "h", 0.25 } } } },
            { "mode", "separate" }, { "position", "start" }, { "exportWidth", 1920 }, { "exportHeight", 1080 }, { "sendId", "e2e" },
            { "recordFrame", nullptr } });
    EXPECT_EQ(json_of(sent), R"({"ok":true,"message":"Added 1 overlay layer(s) on video track 2, above your 1 existing track(s).","frame":86400})");

    std::string const log = file_text(home.path("editor.log"));
    // Each expected call must appear as a whole line of the log. The placement values match the
    // layer box: its centre x is 0.25 + 0.5/2 = 0.5, giving Pan 0. Its centre y is 0.5 + 0.25/2 =
    // 0.625, which is 0.125 × 1080 = 135 pixels below the middle, giving Tilt -135.
    for (std::string call : {
             "MediaPool.ImportMedia({\"" + layer + "\"})",
             std::string("MediaPoolItem.SetClipProperty(\"Alpha mode\", \"Straight\")"),
             std::string("Timeline.AddTrack(\"video\")"),
             std::string("Timeline.SetTrackName(\"video\", 2, \"Speed\")"),
             std::string("MediaPool.AppendToTimeline({{mediaPoolItem=MediaPoolItem,mediaType=1,recordFrame=86400,trackIndex=2}})"),
             std::string("TimelineItem.SetProperty(\"ZoomX\", 1)"),
             std::string("TimelineItem.SetProperty(\"Pan\", 0)"),
             std::string("TimelineItem.SetProperty(\"Tilt\", -135)"),
         })
        EXPECT_NE(log.find(call + "\n"), std::string::npos) << call << "\n" << log;

    // An install asks the running bridge to stop.
    EXPECT_TRUE(call(app, "resolve_install_bridge", none)->result);
    // The bridge exits by itself with status 0 after the second install's stop request.
    EXPECT_EQ(bridge.wait_exit(), 0);
    std::string const console = file_text(home.path("console.txt"));
    // The console must show the start line with the version and comms path, and the stop message
    // as the final line.
    EXPECT_NE(console.find("[Tessaloom] Resolve bridge running (v5). Comms: " + home.comms() + "\n"), std::string::npos) << console;
    EXPECT_TRUE(console.ends_with("[Tessaloom] Stop requested. Bridge exiting.\n")) << console;
}
