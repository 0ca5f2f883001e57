// Runs commands through the window's dispatcher, without the window.
//
//   tessaloom-invoke COMMAND [JSON-ARGS] [--header NAME=VALUE]... [--body FILE] [--out FILE] [--linger SECONDS]
//   tessaloom-invoke --script FILE [--linger SECONDS]
//   tessaloom-invoke --describe-commands
//
// One command prints its JSON answer (a bytes answer goes to --out FILE, else
// to standard output) and exits 0, or prints its error to standard error and
// exits 1. A script holds one JSON object per line, {"cmd", "args", "headers",
// "body", "out"}; its commands run in order in this one process and each
// prints one line, {"ok": answer} or {"error": message}; a bytes answer is
// written to "out" and shows as {"ok": {"bytes": length}}. --describe-commands
// prints the command table as JSON: name, runs, body and the arguments read.
// Events the commands send (such as "auth-callback") are printed as lines of
// {"event", "payload"}; --linger keeps the process alive that many seconds
// after the last command, so that events still to come are seen.

#include "app/app_state.h"
#include "dispatch/command_table.h"
#include "dispatch/dispatcher.h"
#include "files/file_commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Invocation {
    std::string command;
    nlohmann::json args = nlohmann::json::object();
    Headers headers;
    std::optional<std::string> body_file;
    std::optional<std::string> out_file;
};

std::expected<std::string, std::string> read_file(std::string const& path)
{
    auto data = tl::read_binary_file(path);
    if (!data)
        return std::unexpected(path + ": " + data.error());
    return data;
}

std::expected<void, std::string> write_file(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        return std::unexpected(path + ": cannot write");
    return {};
}

// Runs one command and waits for its one answer.
tl::CommandResult run(tl::AppState& app, Invocation const& invocation)
{
    tl::CommandRequest request;
    request.name = invocation.command;
    if (invocation.body_file) {
        auto body = read_file(*invocation.body_file);
        if (!body)
            return std::unexpected(body.error());
        request.payload = tl::RawBodyRequest { std::move(*body), invocation.headers };
    } else {
        request.payload = invocation.args;
        request.headers = invocation.headers;
    }
    auto answer = std::make_shared<std::promise<tl::CommandResult>>();
    auto future = answer->get_future();
    request.resolve = [answer](tl::CommandResult result) { answer->set_value(std::move(result)); };
    if (!tl::invoke_handler(app, std::move(request)))
        return std::unexpected("Command " + invocation.command + " not found");
    return future.get();
}

std::string json_line(nlohmann::json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Answers and events come from different threads; one line at a time. Never
// destroyed: a listener thread may still print while the process exits.
std::mutex& output_lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

void print(std::string const& text)
{
    std::lock_guard hold(output_lock());
    std::cout << text;
    std::cout.flush();
}

std::expected<void, std::string> print_event(std::string_view event, nlohmann::json const& payload)
{
    if (!tl::valid_event_name(event))
        return std::unexpected("illegal event name: " + std::string(event));
    print(json_line({ { "event", std::string(event) }, { "payload", payload } }) + "\n");
    return {};
}

std::expected<Headers, std::string> read_headers(nlohmann::json const& value)
{
    Headers headers;
    if (value.is_null())
        return headers;
    if (!value.is_object())
        return std::unexpected("\"headers\" must be an object of strings");
    for (auto const& [name, text] : value.items()) {
        if (!text.is_string())
            return std::unexpected("header " + name + " must be a string");
        headers.emplace_back(name, text.get<std::string>());
    }
    return headers;
}

std::expected<Invocation, std::string> script_invocation(std::string const& line)
{
    auto value = nlohmann::json::parse(line, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::unexpected("not a JSON object");
    Invocation invocation;
    auto cmd = value.find("cmd");
    if (cmd == value.end() || !cmd->is_string())
        return std::unexpected("\"cmd\" must be a string");
    invocation.command = cmd->get<std::string>();
    if (auto args = value.find("args"); args != value.end() && !args->is_null())
        invocation.args = *args;
    auto headers = read_headers(value.value("headers", nlohmann::json()));
    if (!headers)
        return std::unexpected(headers.error());
    invocation.headers = std::move(*headers);
    for (auto [key, slot] : { std::pair { "body", &invocation.body_file }, std::pair { "out", &invocation.out_file } }) {
        auto found = value.find(key);
        if (found == value.end() || found->is_null())
            continue;
        if (!found->is_string())
            return std::unexpected(std::string("\"") + key + "\" must be a path");
        *slot = found->get<std::string>();
    }
    return invocation;
}

int run_script(tl::AppState& app, std::string const& path)
{
    std::ifstream script(path, std::ios::binary);
    if (!script) {
        std::cerr << path << ": cannot open\n";
        return 2;
    }
    std::string line;
    size_t number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        auto invocation = script_invocation(line);
        if (!invocation) {
            print(json_line({ { "error", "script line " + std::to_string(number) + ": " + invocation.error() } }) + "\n");
            continue;
        }
        auto result = run(app, *invocation);
        if (!result) {
            print(json_line({ { "error", result.error() } }) + "\n");
            continue;
        }
        if (result->kind == tl::CommandAnswer::Kind::Json) {
            print("{\"ok\":" + result->body + "}\n");
            continue;
        }
        if (invocation->out_file) {
            if (auto written = write_file(*invocation->out_file, result->body); !written) {
                print(json_line({ { "error", written.error() } }) + "\n");
                continue;
            }
        }
        print(json_line({ { "ok", { { "bytes", result->body.size() } } } }) + "\n");
    }
    return 0;
}

int usage()
{
    std::cerr << "usage: tessaloom-invoke COMMAND [JSON-ARGS] [--header NAME=VALUE]... [--body FILE] [--out FILE] [--linger SECONDS]\n"
                 "       tessaloom-invoke --script FILE [--linger SECONDS]\n"
                 "       tessaloom-invoke --describe-commands\n";
    return 2;
}

int run_one(tl::AppState& app, std::vector<std::string> const& arguments)
{
    Invocation invocation;
    invocation.command = arguments[0];
    bool have_args = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        std::string const& argument = arguments[i];
        bool has_value = i + 1 < arguments.size();
        if (argument == "--header" && has_value) {
            std::string const& pair = arguments[++i];
            auto equals = pair.find('=');
            if (equals == std::string::npos)
                return usage();
            invocation.headers.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else if (argument == "--body" && has_value) {
            invocation.body_file = arguments[++i];
        } else if (argument == "--out" && has_value) {
            invocation.out_file = arguments[++i];
        } else if (!have_args && !argument.starts_with("--")) {
            invocation.args = nlohmann::json::parse(argument, nullptr, false);
            if (invocation.args.is_discarded()) {
                std::cerr << "JSON-ARGS is not valid JSON\n";
                return 2;
            }
            have_args = true;
        } else {
            return usage();
        }
    }
    auto result = run(app, invocation);
    if (!result) {
        std::cerr << result.error() << std::endl;
        return 1;
    }
    if (result->kind == tl::CommandAnswer::Kind::Bytes && invocation.out_file) {
        if (auto written = write_file(*invocation.out_file, result->body); !written) {
            std::cerr << written.error() << std::endl;
            return 1;
        }
        return 0;
    }
    print(result->kind == tl::CommandAnswer::Kind::Json ? result->body + "\n" : result->body);
    return 0;
}

// As the window does at exit: a running export is closed down, not abandoned.
void shut_down(tl::AppState& app)
{
    tl::ExportSessionPtr session;
    {
        std::lock_guard lock(app.video.mutex);
        if (app.video.poisoned)
            return;
        session = std::move(app.video.session);
    }
    if (session)
        tl::shutdown_session(std::move(session));
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0] == "--help")
        return usage();
    std::chrono::milliseconds linger { 0 };
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != "--linger")
            continue;
        if (i + 1 == arguments.size())
            return usage();
        char* end = nullptr;
        double seconds = std::strtod(arguments[i + 1].c_str(), &end);
        if (end == arguments[i + 1].c_str() || *end != '\0' || !(seconds >= 0 && seconds <= 86400))
            return usage();
        linger = std::chrono::milliseconds(int64_t(seconds * 1000));
        arguments.erase(arguments.begin() + ptrdiff_t(i), arguments.begin() + ptrdiff_t(i) + 2);
        break;
    }
    if (arguments[0] == "--describe-commands") {
        if (arguments.size() != 1)
            return usage();
        std::cout << tl::describe_commands() << std::endl;
        return 0;
    }
    static tl::AppState app;
    app.events = print_event;
    int status;
    if (arguments[0] == "--script") {
        if (arguments.size() != 2)
            return usage();
        status = run_script(app, arguments[1]);
    } else {
        status = run_one(app, arguments);
    }
    std::this_thread::sleep_for(linger);
    shut_down(app);
    return status;
}
