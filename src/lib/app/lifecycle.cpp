/*
 * Takes the running export session out of the locked video state and shuts it down: on a detached
 * thread when a page load starts, inline on exit. A poisoned state is left untouched on both
 * paths.
 */
#include "app/lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace tl {

void on_page_load_started(AppState& state)
{
    ExportSessionPtr session;
    {
        std::lock_guard lock(state.video.mutex);
        if (state.video.poisoned)
            return;
        // The session leaves the state while the lock is held, so the shutdown below runs unlocked
        // and a second caller finds nothing to stop.
        session = std::move(state.video.session);
    }
    if (!session)
        return;
    try {
        std::thread(shutdown_session, std::move(session)).detach();
    } catch (std::system_error const& error) {
        std::fprintf(stderr, "tessaloom: failed to spawn the export shutdown thread: %s\n", error.what());
        std::abort();
    }
}

void on_exit(AppState& state)
{
    std::lock_guard lock(state.video.mutex);
    if (state.video.poisoned)
        return;
    if (ExportSessionPtr session = std::move(state.video.session))
        shutdown_session(std::move(session));
}

}
