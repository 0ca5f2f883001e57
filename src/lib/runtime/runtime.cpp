#include "runtime/runtime.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace tl {

namespace {

// Called inside a catch block: whatever a task threw is gone once we carry
// on, so its message goes to the log (the page only hears that no answer came).
void log_task_failure(char const* pool)
{
    try {
        throw;
    } catch (std::exception const& error) {
        std::fprintf(stderr, "tessaloom: a %s task failed: %s\n", pool, error.what());
    } catch (...) {
        std::fprintf(stderr, "tessaloom: a %s task failed with an exception that carries no message\n", pool);
    }
}

// Workers run the io_context for good; the context is never destroyed, so a
// task still running while the process exits touches nothing torn down.
struct Workers {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard { context.get_executor() };

    Workers()
    {
        unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            std::thread([this] {
                pthread_setname_np(pthread_self(), "tl-worker");
                // A task that throws must not take its worker with it.
                for (;;) {
                    try {
                        context.run();
                        return;
                    } catch (...) {
                        log_task_failure("worker");
                    }
                }
            }).detach();
        }
    }
};

Workers& workers()
{
    static Workers* instance = new Workers;
    return *instance;
}

// Threads are made on demand up to a cap and retire after a spell of idleness.
class BlockingPool {
public:
    void push(Work work)
    {
        std::unique_lock lock(m_mutex);
        m_queue.push_back(std::move(work));
        // Each idle thread takes one job; only jobs beyond them need a thread.
        if (m_queue.size() <= m_idle) {
            m_ready.notify_one();
            return;
        }
        if (m_threads < max_threads) {
            ++m_threads;
            std::thread([this] { run(); }).detach();
        }
    }

private:
    static constexpr unsigned max_threads = 512;
    static constexpr auto keep_alive = std::chrono::seconds(10);

    void run()
    {
        pthread_setname_np(pthread_self(), "tl-blocking");
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_queue.empty()) {
                ++m_idle;
                bool woke = m_ready.wait_for(lock, keep_alive, [this] { return !m_queue.empty(); });
                --m_idle;
                if (!woke) {
                    --m_threads;
                    return;
                }
            }
            Work work = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            try {
                work();
            } catch (...) {
                log_task_failure("blocking");
            }
            work = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Work> m_queue;
    unsigned m_threads = 0;
    unsigned m_idle = 0;
};

BlockingPool& blocking_pool()
{
    static BlockingPool* instance = new BlockingPool;
    return *instance;
}

}

void spawn_task(Work work)
{
    asio::post(workers().context, std::move(work));
}

void spawn_blocking(Work work)
{
    blocking_pool().push(std::move(work));
}

asio::io_context& runtime_context()
{
    return workers().context;
}

}
