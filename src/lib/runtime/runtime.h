#pragma once

#include <functional>

namespace asio {
class io_context;
}

namespace tl {

// Copyable so that it builds with every standard library we use; callers move into it.
using Work = std::function<void()>;

// The process's asynchronous runtime: worker threads that run command tasks,
// and a pool for blocking work. Both start on first use and live as long as
// the process.

// Runs `work` as a task on a runtime worker thread.
void spawn_task(Work work);

// Runs `work` on the blocking pool, which grows a thread whenever none is
// idle, so blocking jobs never wait for each other or hold up the workers.
void spawn_blocking(Work work);

// The workers' context, for timers and sockets of the commands that need them.
asio::io_context& runtime_context();

}
