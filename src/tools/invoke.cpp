// Runs commands through the window's dispatcher, without the window.
//
//   tessaloom-invoke COMMAND [JSON-ARGS] [--header NAME=VALUE]... [--body FILE] [--out FILE]
//   tessaloom-invoke --script FILE
//   tessaloom-invoke --describe-commands
//
// One command prints its JSON answer (a bytes answer goes to --out FILE, else
// to standard output) and exits 0, or prints its error to standard error and
// exits 1. A script holds one JSON object per line, {"cmd", "args", "headers",
// "body", "out"}; its commands run in order in this one process and each
// prints one line, {"ok": answer} or {"error": message}; a bytes answer is
// written to "out" and shows as {"ok": {"bytes": length}}. --describe-commands
// prints the command table as JSON: name, runs, body and the arguments read.

#include "app/app_state.h"
#include "dispatch/command_table.h"
#include "dispatch/dispatcher.h"
#include "files/file_commands.h"

#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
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
            std::cout << json_line({ { "error", "script line " + std::to_string(number) + ": " + invocation.error() } }) << std::endl;
            continue;
        }
        auto result = run(app, *invocation);
        if (!result) {
            std::cout << json_line({ { "error", result.error() } }) << std::endl;
            continue;
        }
        if (result->kind == tl::CommandAnswer::Kind::Json) {
            std::cout << "{\"ok\":" << result->body << "}" << std::endl;
            continue;
        }
        if (invocation->out_file) {
            if (auto written = write_file(*invocation->out_file, result->body); !written) {
                std::cout << json_line({ { "error", written.error() } }) << std::endl;
                continue;
            }
        }
        std::cout << json_line({ { "ok", { { "bytes", result->body.size() } } } }) << std::endl;
    }
    return 0;
}

int usage()
{
    std::cerr << "usage: tessaloom-invoke COMMAND [JSON-ARGS] [--header NAME=VALUE]... [--body FILE] [--out FILE]\n"
                 "       tessaloom-invoke --script FILE\n"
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
    std::cout << result->body;
    if (result->kind == tl::CommandAnswer::Kind::Json)
        std::cout << '\n';
    std::cout.flush();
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
    if (arguments[0] == "--describe-commands") {
        if (arguments.size() != 1)
            return usage();
        std::cout << tl::describe_commands() << std::endl;
        return 0;
    }
    static tl::AppState app;
    int status;
    if (arguments[0] == "--script") {
        if (arguments.size() != 2)
            return usage();
        status = run_script(app, arguments[1]);
    } else {
        status = run_one(app, arguments);
    }
    shut_down(app);
    return status;
}
