#pragma once

#include "export/unique_fd.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// The last 4,096 bytes ffmpeg wrote to its standard error, shared by the
// session and its reader thread.
class StderrTail {
public:
    static constexpr size_t capacity = 4096;

    void append(std::string_view bytes);
    // Nothing when a holder failed while holding the lock.
    std::optional<std::string> copy() const;
    // The reader saw the end of the stream.
    void mark_closed();
    // Waits, at most `limit`, for the reader to see the end of the stream.
    void wait_closed(std::chrono::milliseconds limit) const;
    void poison();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_closed_changed;
    bool m_poisoned = false;
    bool m_closed = false;
    std::string m_bytes;
};

// The tail's last four non-empty lines, trimmed, joined with "\n".
std::string stderr_tail(StderrTail const&);

// Thread body: copies the pipe into the tail until the pipe closes.
void stderr_tail_reader(UniqueFd pipe, std::shared_ptr<StderrTail> tail);

}
