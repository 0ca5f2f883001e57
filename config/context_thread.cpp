/*
 * Runs a function on a new thread with a set stack size and blocks until it ends. The ThreadCall
 * on the caller's stack outlives the thread because the caller joins it first. An exception on the
 * thread is caught there and returned as Crashed.
 */
#include "context_thread.h"

#include <pthread.h>

namespace tl::config {

namespace {

struct ThreadCall {
    std::function<void()> const* body;
    bool crashed = false;
};

void* thread_main(void* argument)
{
    auto* call = static_cast<ThreadCall*>(argument);
    try {
        (*call->body)();
    } catch (...) {
        call->crashed = true;
    }
    return nullptr;
}

}

std::expected<void, ContextThreadError> run_on_context_thread(std::function<void()> const& body)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return std::unexpected(ContextThreadError::CannotStart);
    ThreadCall call { &body };
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, context_thread_stack) == 0
        && pthread_create(&thread, &attributes, thread_main, &call) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return std::unexpected(ContextThreadError::CannotStart);
    pthread_join(thread, nullptr);
    if (call.crashed)
        return std::unexpected(ContextThreadError::Crashed);
    return {};
}

}
