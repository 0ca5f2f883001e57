#pragma once

#include <memory>
#include <mutex>

namespace tl {

// The running export: ffmpeg with its input pipe, error tail and output path.
// Only the export commands look inside it.
class ExportSession;

struct ExportSessionDeleter {
    void operator()(ExportSession*) const;
};
using ExportSessionPtr = std::unique_ptr<ExportSession, ExportSessionDeleter>;

// One export at a time, per process. `poisoned` is set when a holder of the
// lock failed mid-change; the shutdown hooks then leave the session alone.
struct VideoState {
    std::mutex mutex;
    bool poisoned = false;
    ExportSessionPtr session;
    // A video_begin is between its first check and storing its session; a
    // second start is refused meanwhile instead of replacing the first.
    bool starting = false;
};

// Closes ffmpeg's input, waits about three seconds for it to exit, then kills
// it. Output written so far stays in place. Never fails.
void shutdown_session(ExportSessionPtr session);

}
