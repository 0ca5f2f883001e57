/*
 * Drives one request through invoke_handler and blocks until its resolve callback runs. It records
 * the result, the answering thread's id and name, and whether the answer arrived before
 * invoke_handler returned. error_of and json_of flatten an answer into one comparable string.
 */
#pragma once

#include "app/app_state.h"
#include "dispatch/dispatcher.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <pthread.h>

namespace tl::testing {

struct Answered {
    CommandResult result;
    std::thread::id thread;
    std::string thread_name;
    // True only when resolve ran before invoke_handler returned, which is how inline commands are
    // told apart.
    bool before_return = false;
};

// Sends one request through the dispatcher and waits for its one answer;
// nullopt when the name is not a command.
inline std::optional<Answered> call(AppState& app, std::string name, std::variant<nlohmann::json, RawBodyRequest> payload,
    std::vector<std::pair<std::string, std::string>> headers = {})
{
    auto promise = std::make_shared<std::promise<Answered>>();
    auto future = promise->get_future();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    auto calls = std::make_shared<std::atomic<int>>(0);
    CommandRequest request { std::move(name), std::move(payload), nullptr, std::move(headers) };
    // Only the first resolve fills the promise, because a second set_value would throw.
    request.resolve = [promise, returned, calls](CommandResult result) {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (calls->fetch_add(1) == 0)
            promise->set_value({ std::move(result), std::this_thread::get_id(), name, !returned->load() });
    };
    bool handled = invoke_handler(app, std::move(request));
    returned->store(true);
    if (!handled)
        return std::nullopt;
    // A command that never answers becomes an exception after 30 seconds instead of a hung test.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        throw std::runtime_error("no answer");
    return future.get();
}

inline std::string error_of(std::optional<Answered> const& answered)
{
    if (!answered)
        return "<not handled>";
    return answered->result ? "<ok " + answered->result->body + ">" : answered->result.error();
}

inline std::string json_of(std::optional<Answered> const& answered)
{
    if (!answered)
        return "<not handled>";
    return answered->result ? answered->result->body : "<error " + answered->result.error() + ">";
}

}
