/*
 * Tests the editor-bridge commands through the app's dispatcher: installing the script and reading
 * the install state, making the layers folder, reading status from the heartbeat, and sending
 * jobs. FakeBridge stands in for the bridge as a thread that polls the comms folder for job.txt,
 * removes and records it, and answers through result.txt. fresh_heartbeat has to run before any
 * send that should reach the bridge. The last two tests call send_job directly with short timings
 * to check the timeout messages and that waiting sends do not occupy runtime worker threads.
 */
#include "dispatch/call.h"
#include "files/file_commands.h"
#include "resolve/bridge_script.h"
#include "resolve/heartbeat.h"
#include "resolve/send_job.h"
#include "resolve/temp_home.h"
#include "resolve/user_folders.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace tl;
using tl::testing::call;
using tl::testing::error_of;
using tl::testing::file_text;
using tl::testing::json_of;
using tl::testing::TempHome;
using tl::testing::write_file;

namespace {

// The argument object for commands that take no arguments.
nlohmann::json const no_args = nlohmann::json::object();

// stat follows symlinks, so a dangling link counts as missing here.
bool exists(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The comms folder is created first because the heartbeat lives in it. The stamp is age seconds in
// the past: the bridge counts as running up to 6 seconds old, so an age of 7 is stale. A failed
// ASSERT in this void helper returns only from the helper, not from the test.
void fresh_heartbeat(TempHome const& home, int64_t age = 0)
{
    ASSERT_TRUE(create_comms_dir());
    write_file(home.comms() + "/heartbeat.txt", "ts=" + std::to_string(unix_seconds() - age) + "\nversion=5\n");
}

// recordFrame is absent unless a test adds it.
nlohmann::json send_args(nlohmann::json layers)
{
    return { { "layers", std::move(layers) }, { "mode", "separate" }, { "position", "start" }, { "exportWidth", 1920 },
        { "exportHeight", 1080 }, { "sendId", "s1" } };
}

// One layer in object form, covering the left half of the frame.
nlohmann::json one_layer(std::string name = "Speed")
{
    return nlohmann::json::array({ { { "path", "/out/a.mov" }, { "name", std::move(name) }, { "x", 0 }, { "y", 0 }, { "w", 0.5 }, { "h", 1 } } });
}

// Stands in for the bridge: takes job.txt, answers each with `answer(job)`.
class FakeBridge {
public:
    // Members start in declaration order and m_thread is declared last, so the directory, the
    // answer, the stop flag and the mutex all exist before run() begins.
    FakeBridge(std::string dir, std::function<std::string(std::string const&)> answer)
        : m_dir(std::move(dir))
        , m_answer(std::move(answer))
        , m_thread([this] { run(); })
    {
    }
    // The polling loop checks the flag every 5 ms, so join returns shortly after it is set.
    ~FakeBridge()
    {
        m_stop = true;
        m_thread.join();
    }
    // Returns a copy taken under the lock because the polling thread may still be appending.
    std::vector<std::string> jobs() const
    {
        std::lock_guard lock(m_mutex);
        return m_jobs;
    }

private:
    void run()
    {
        while (!m_stop) {
            std::string job_path = m_dir + "/job.txt";
            // The job is removed and recorded before answering, so a sender sees it taken while
            // the answer is still pending.
            if (exists(job_path)) {
                std::string job = file_text(job_path);
                ::unlink(job_path.c_str());
                {
                    std::lock_guard lock(m_mutex);
                    m_jobs.push_back(job);
                }
                std::string reply = m_answer(job);
                // An empty reply means stay silent, which simulates a bridge that took the job but
                // never answers.
                if (!reply.empty()) {
                    // Writing to a .part file and then renaming it means a reader never sees a
                    // half-written result.
                    write_file(m_dir + "/result.txt.part", reply);
                    ::rename((m_dir + "/result.txt.part").c_str(), (m_dir + "/result.txt").c_str());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_dir;
    std::function<std::string(std::string const&)> m_answer;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_jobs;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Takes the text after the first "id=" up to the first newline, so it relies on id being the first
// line: "id=17\nmode=..." gives "17".
std::string id_of(std::string const& job)
{
    auto start = job.find("id=") + 3;
    return job.substr(start, job.find('\n') - start);
}

}

// A first install leaves stop.txt in the comms folder and writes exactly the built-in script text.
// When PUBLIC moves the comms folder, the installed script is reported as no longer up to date,
// and so is a script with one changed byte.
TEST(ResolveInstall, state_install_and_a_second_comms_folder)
{
    TempHome home;
    AppState app;
    EXPECT_EQ(json_of(call(app, "resolve_install_state", no_args)),
        R"({"installed":false,"upToDate":false,"path":")" + home.script() + R"(","version":"5"})");
    EXPECT_EQ(json_of(call(app, "resolve_install_bridge", no_args)), nlohmann::json(home.script()).dump());
    EXPECT_TRUE(exists(home.comms() + "/stop.txt"));
    EXPECT_EQ(file_text(home.script()), *bridge_script_text());
    EXPECT_EQ(json_of(call(app, "resolve_install_state", no_args)),
        R"({"installed":true,"upToDate":true,"path":")" + home.script() + R"(","version":"5"})");

    setenv("PUBLIC", home.path("pub").c_str(), 1);
    EXPECT_EQ(json_of(call(app, "resolve_install_state", no_args)),
        R"({"installed":true,"upToDate":false,"path":")" + home.script() + R"(","version":"5"})");

    unsetenv("PUBLIC");
    std::string changed = file_text(home.script());
    // Flips the last character to a value it cannot already have.
    changed.back() = changed.back() == 'x' ? 'y' : 'x';
    write_file(home.script(), changed);
    EXPECT_TRUE(json_of(call(app, "resolve_install_state", no_args)).find(R"("installed":true,"upToDate":false)") != std::string::npos);
}

// Without HOME, the script folder cannot be found, yet the stop request is still written in the
// PUBLIC comms folder. A regular file at XDG_DATA_HOME gives ENOTDIR, error 20. A folder in place
// of the script file makes the write fail, and a line break in the comms path is refused.
TEST(ResolveInstall, failures_are_messages)
{
    TempHome home;
    AppState app;
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("PUBLIC", home.path("pub").c_str(), 1);
    EXPECT_EQ(json_of(call(app, "resolve_install_state", no_args)), R"({"installed":false,"upToDate":false,"path":"HOME is not set","version":null})");
    EXPECT_EQ(error_of(call(app, "resolve_install_bridge", no_args)), "HOME is not set");
    EXPECT_TRUE(exists(home.path("pub/tessaloom-resolve/stop.txt")));

    write_file(home.path("data"), "a file");
    setenv("XDG_DATA_HOME", home.path("data").c_str(), 1);
    EXPECT_EQ(error_of(call(app, "resolve_install_bridge", no_args)),
        "Could not create Resolve's script folder (" + home.path("data") + "/DaVinciResolve/Fusion/Scripts/Utility): Not a directory (os error 20)");

    setenv("XDG_DATA_HOME", home.path("data2").c_str(), 1);
    ASSERT_EQ(::mkdir(home.path("data2").c_str(), 0700), 0);
    std::string const script_dir = home.path("data2") + "/DaVinciResolve/Fusion/Scripts/Utility";
    ASSERT_TRUE(create_folders(script_dir + "/Tessaloom.lua"));
    write_file(script_dir + "/Tessaloom.lua/inside", "x");
    // The second call only builds the failure message.
    EXPECT_TRUE(error_of(call(app, "resolve_install_bridge", no_args)).starts_with("Could not write the bridge script: ")) << error_of(call(app, "resolve_install_bridge", no_args));

    setenv("PUBLIC", (home.path("pub") + "/line\nbreak").c_str(), 1);
    EXPECT_TRUE(error_of(call(app, "resolve_install_bridge", no_args)).starts_with("The comms folder's path holds a line break"));
}

// An empty folder is refused, and a trailing slash is dropped. A relative folder is resolved
// against the working directory at the time of the call, and the answer is absolute.
TEST(ResolveInstall, layers_folder_is_made_and_answered_absolute)
{
    TempHome home;
    AppState app;
    auto prepare = [&](nlohmann::json dir) { return call(app, "resolve_prepare_layers_dir", nlohmann::json { { "outputDir", std::move(dir) } }); };
    EXPECT_EQ(error_of(prepare("")), "Choose an output folder first.");
    EXPECT_EQ(json_of(prepare(home.path("out/"))), nlohmann::json(home.path("out") + "/Tessaloom-Resolve").dump());
    EXPECT_EQ(json_of(prepare(home.path("out"))), nlohmann::json(home.path("out") + "/Tessaloom-Resolve").dump());
    EXPECT_TRUE(exists(home.path("out/Tessaloom-Resolve")));

    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // The working directory moves to the temporary home so that "rel" resolves there, and it is
    // restored before any EXPECT can fail.
    ASSERT_EQ(chdir(home.root().c_str()), 0);
    auto relative = json_of(prepare("rel"));
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(relative, nlohmann::json(home.path("rel") + "/Tessaloom-Resolve").dump());

    write_file(home.path("plain"), "x");
    EXPECT_EQ(error_of(prepare(home.path("plain"))), "Could not create the layers folder: Not a directory (os error 20)");
    // A missing key is reported with the key and command names.
    EXPECT_EQ(error_of(call(app, "resolve_prepare_layers_dir", no_args)),
        "invalid args `outputDir` for command `resolve_prepare_layers_dir`: command resolve_prepare_layers_dir missing required key outputDir");
}

TEST(ResolveStatus, reads_the_heartbeat_of_the_comms_folder)
{
    TempHome home;
    AppState app;
    // Without a heartbeat every field is null.
    EXPECT_EQ(json_of(call(app, "resolve_status", no_args)),
        R"({"running":false,"project":null,"timeline":null,"fps":null,"width":null,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":null,"version":null})");
    // An age of 2 with only ts and version fills running, ageSecs and version, and leaves the rest
    // null.
    fresh_heartbeat(home, 2);
    EXPECT_EQ(json_of(call(app, "resolve_status", no_args)),
        R"({"running":true,"project":null,"timeline":null,"fps":null,"width":null,"height":null,"videoTracks":null,"startFrame":null,"ageSecs":2,"version":"5"})");
}

TEST(ResolveSend, refuses_before_writing_a_job)
{
    TempHome home;
    AppState app;
    // Empty layers are refused before the bridge is checked.
    EXPECT_EQ(error_of(call(app, "resolve_send_job", send_args(nlohmann::json::array()))), "No layers to send.");
    EXPECT_EQ(error_of(call(app, "resolve_send_job", send_args(one_layer()))),
        "The Tessaloom bridge isn't running in Resolve. In Resolve: Workspace -> Scripts -> Tessaloom.");
    // A heartbeat 7 seconds old is stale, so the bridge counts as not running.
    fresh_heartbeat(home, 7);
    EXPECT_EQ(error_of(call(app, "resolve_send_job", send_args(one_layer()))),
        "The Tessaloom bridge isn't running in Resolve. In Resolve: Workspace -> Scripts -> Tessaloom.");
    // None of the refusals wrote a job file.
    EXPECT_FALSE(exists(home.comms() + "/job.txt"));

    // A layer in array form needs six elements, so five fails with the reader's message.
    auto args = send_args(nlohmann::json::array({ nlohmann::json::array({ "/a", "n", 0, 0, 1 }) }));
    EXPECT_EQ(error_of(call(app, "resolve_send_job", args)),
        "invalid args `layers` for command `resolve_send_job`: invalid length 5, expected struct Layer with 6 elements");
    args = send_args(one_layer());
    args["exportWidth"] = -1;
    EXPECT_EQ(error_of(call(app, "resolve_send_job", args)),
        "invalid args `exportWidth` for command `resolve_send_job`: invalid value: integer `-1`, expected u32");
}

TEST(ResolveSend, writes_the_job_ignores_other_answers_and_takes_its_own)
{
    TempHome home;
    AppState app;
    fresh_heartbeat(home);
    // A leftover answer from an earlier send is already in place before this send starts.
    write_file(home.comms() + "/result.txt", "id=1\nok=1\nmessage=old\nframe=1\n");
    bool stale_seen = false;
    FakeBridge bridge(home.comms(), [&](std::string const& job) {
        // This records whether that old result.txt is still there when the bridge takes the job.
        // It has to be gone, so the sender cannot mistake it for its own answer.
        stale_seen = exists(home.comms() + "/result.txt");
        // An answer for someone else first, then ours.
        write_file(home.comms() + "/result.txt", "id=999\nok=1\nmessage=not yours\nframe=5\n");
        // The foreign answer stays for 400 ms, long enough for the sender to read it and pass over
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::unlink((home.comms() + "/result.txt").c_str());
        return "id=" + id_of(job) + "\nok=1\nmessage=Added 1 overlay layer(s) on video track 2, above your 1 existing track(s).\nframe=86400.5\n";
    });
    auto args = send_args(one_layer("Speed\tkm/h"));
    args["recordFrame"] = nullptr;
    auto answered = call(app, "resolve_send_job", args);
    // The frame 86400.5 is rounded to 86401, and the command ran on the worker thread.
    EXPECT_EQ(json_of(answered), R"({"ok":true,"message":"Added 1 overlay layer(s) on video track 2, above your 1 existing track(s).","frame":86401})");
    EXPECT_EQ(answered->thread_name, "tl-worker");
    EXPECT_FALSE(stale_seen);
    // The sender consumes its own result file.
    EXPECT_FALSE(exists(home.comms() + "/result.txt"));
    auto jobs = bridge.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // Lines come in the order id, mode, position, send, exportWidth, exportHeight, then layers.
    // The tab in the name became a space, and a null recordFrame writes no line.
    EXPECT_EQ(jobs[0], "id=" + id_of(jobs[0]) + "\nmode=separate\nposition=start\nsend=s1\nexportWidth=1920\nexportHeight=1080\n"
        "layer=/out/a.mov\tSpeed km/h\t0\t0\t0.5\t1\n");
}

TEST(ResolveSend, a_failed_import_is_a_result_not_a_failure)
{
    TempHome home;
    AppState app;
    fresh_heartbeat(home);
    // ok=0 from the bridge arrives as a successful command whose JSON has ok false, and an empty
    // frame becomes null.
    FakeBridge bridge(home.comms(), [](std::string const& job) { return "id=" + id_of(job) + "\nok=0\nmessage=No timeline is open. Open a timeline and try again.\nframe=\n"; });
    auto args = send_args(one_layer());
    args["recordFrame"] = 0;
    EXPECT_EQ(json_of(call(app, "resolve_send_job", args)), R"({"ok":false,"message":"No timeline is open. Open a timeline and try again.","frame":null})");
    ASSERT_EQ(bridge.jobs().size(), 1u);
    // A recordFrame of 0 is written, unlike null.
    EXPECT_NE(bridge.jobs()[0].find("\nrecordFrame=0\n"), std::string::npos);
}

TEST(ResolveSend, time_out_says_whether_the_bridge_took_the_job)
{
    TempHome home;
    fresh_heartbeat(home);
    JobRequest job;
    job.layers = { { "/out/a.mov", "A", 0, 0, 1, 1 } };
    SendTiming quick { std::chrono::milliseconds(10), std::chrono::milliseconds(300) };
    auto send = [&] {
        // The promise sits in a shared_ptr so the copied callback keeps it alive. future.get
        // blocks until the callback runs.
        auto answer = std::make_shared<std::promise<CommandResult>>();
        auto future = answer->get_future();
        send_job(job, [answer](CommandResult result) { answer->set_value(std::move(result)); }, quick);
        return future.get();
    };

    // With nobody taking the job, the send fails and removes its own job.txt.
    auto untaken = send();
    ASSERT_FALSE(untaken);
    EXPECT_EQ(untaken.error(), "DaVinci Resolve didn't respond in time. Is the bridge still running?");
    EXPECT_FALSE(exists(home.comms() + "/job.txt"));

    {
        // The silent bridge takes the job but never answers, which gives the other message. Its
        // scope ends before the next case so it cannot take the replacement job.
        FakeBridge silent(home.comms(), [](std::string const&) { return std::string(); });
        auto taken = send();
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error(), "Resolve did not respond within five minutes. Check the timeline before retrying; an import may still be running.");
    }

    // Another send's job that replaced ours stays for the bridge.
    std::thread replace([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        write_file(home.comms() + "/job.txt", "id=1\n");
    });
    // When another writer replaces job.txt during the wait, this send reports that the job was not
    // taken.
    auto replaced = send();
    replace.join();
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), "DaVinci Resolve didn't respond in time. Is the bridge still running?");
    // The replacement is left in place rather than deleted.
    EXPECT_EQ(file_text(home.comms() + "/job.txt"), "id=1\n");
}

TEST(ResolveSend, waits_hold_no_runtime_thread)
{
    TempHome home;
    fresh_heartbeat(home);
    JobRequest job;
    job.layers = { { "/out/a.mov", "A", 0, 0, 1, 1 } };
    // More sends waiting at once than the runtime has workers.
    unsigned const waiting = std::max(2u, std::thread::hardware_concurrency()) + 2;
    std::atomic<unsigned> answered { 0 };
    std::promise<void> all;
    // With no bridge running, every send waits until it times out.
    for (unsigned i = 0; i < waiting; ++i) {
        spawn_task([&] {
            send_job(job, [&](CommandResult) {
                // fetch_add returns the previous count, so adding 1 gives the count including this
                // answer. Only the last answer sets the promise, exactly once.
                if (answered.fetch_add(1) + 1 == waiting)
                    all.set_value();
            }, { std::chrono::milliseconds(150), std::chrono::milliseconds(5000) });
        });
    }
    std::promise<unsigned> other;
    // This task is queued after all the sends. It can only see 0 answers if the waiting sends have
    // released every worker thread.
    spawn_task([&] { other.set_value(answered.load()); });
    EXPECT_EQ(other.get_future().get(), 0u);
    all.get_future().wait();
    EXPECT_EQ(answered.load(), waiting);
}
