/*
 * Keeps a bounded copy of the end of ffmpeg's standard error for error messages. A detached reader
 * thread runs stderr_tail_reader, which appends each read under the mutex and marks the tail
 * closed at end of stream. The session waits briefly with wait_closed, then turns the bytes into a
 * short message with stderr_tail. Once poisoned, either by an exception during append or by
 * poison(), the tail drops further input and reads as nothing.
 */
#include "export/stderr_tail.h"

#include "base/utf8.h"

#include <cerrno>
#include <vector>

namespace tl {

void StderrTail::append(std::string_view bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_poisoned)
        return;
    try {
        m_bytes.append(bytes);
        // Only the newest capacity bytes are kept: 4,000 held plus 200 appended drops the oldest
        // 104. The cut can split a UTF-8 sequence, and utf8_lossy in stderr_tail then replaces the
        // broken start.
        if (m_bytes.size() > capacity)
            m_bytes.erase(0, m_bytes.size() - capacity);
    } catch (...) {
        // Any exception, such as bad_alloc, poisons the tail, so readers get nothing rather than a
        // tail that may have lost bytes.
        m_poisoned = true;
    }
}

std::optional<std::string> StderrTail::copy() const
{
    std::lock_guard lock(m_mutex);
    if (m_poisoned)
        return std::nullopt;
    return m_bytes;
}

void StderrTail::mark_closed()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    // Notifies after the lock is released, so woken waiters do not block on it at once.
    m_closed_changed.notify_all();
}

void StderrTail::wait_closed(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // The predicate absorbs spurious wake-ups. The call returns the same way on close and on
    // timeout.
    m_closed_changed.wait_for(lock, limit, [&] { return m_closed; });
}

void StderrTail::poison()
{
    std::lock_guard lock(m_mutex);
    m_poisoned = true;
}

static bool is_unicode_space_at(std::string_view text, size_t i, size_t& width)
{
    unsigned char c = static_cast<unsigned char>(text[i]);
    // ASCII space, and tab through carriage return (tab, LF, VT, FF, CR).
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
        width = 1;
        return true;
    }
    auto rest = text.substr(i);
    // U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
    static constexpr std::string_view spaces[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
        "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
    };
    for (auto space : spaces) {
        // width is set to the byte length of the matched sequence.
        if (rest.starts_with(space)) {
            width = space.size();
            return true;
        }
    }
    return false;
}

static std::string_view trim_unicode(std::string_view line)
{
    size_t width = 0;
    while (!line.empty() && is_unicode_space_at(line, 0, width))
        line.remove_prefix(width);
    // From the end: find the start of the last code point and test it.
    while (!line.empty()) {
        size_t start = line.size() - 1;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last code point.
        while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
            --start;
        // Trimming stops unless that code point is a space ending exactly at the line's end, so an
        // invalid trailing sequence also stops it.
        if (!is_unicode_space_at(line, start, width) || start + width != line.size())
            break;
        line.remove_suffix(width);
    }
    return line;
}

std::string stderr_tail(StderrTail const& tail)
{
    auto bytes = tail.copy();
    if (!bytes)
        return {};
    std::string const text = utf8_lossy(*bytes, Utf8Replacement::PerInvalidRun);
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Using <= also visits the empty piece after a trailing newline; empty lines are dropped
    // anyway.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        auto line = trim_unicode(std::string_view(text).substr(start, end - start));
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    std::string joined;
    // Keeps only the last four non-empty lines: seven lines give indexes 3 to 6.
    size_t first = lines.size() > 4 ? lines.size() - 4 : 0;
    for (size_t i = first; i < lines.size(); ++i) {
        if (i > first)
            joined.push_back('\n');
        joined.append(lines[i]);
    }
    return joined;
}

void stderr_tail_reader(UniqueFd pipe, std::shared_ptr<StderrTail> tail)
{
    char buffer[1024];
    for (;;) {
        ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
        // EINTR is retried; end of file or any other error ends the copy.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        tail->append(std::string_view(buffer, static_cast<size_t>(n)));
    }
    // The pipe is closed before the tail is marked closed. The shared_ptr keeps the tail alive for
    // as long as this detached thread runs.
    pipe.reset();
    tail->mark_closed();
}

}
