#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace tl::config {

inline constexpr size_t context_thread_stack = 8 * 1024 * 1024;

enum class ContextThreadError {
    CannotStart, // the thread could not be created
    Crashed,     // the body ended by an exception
};

// Runs `body` on a new thread with an 8 MiB stack and waits for it.
std::expected<void, ContextThreadError> run_on_context_thread(std::function<void()> const& body);

}
