#include "parse/fit/fit_stray_rows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tl::fit {

namespace {

constexpr int64_t DAY = 86'400;

struct Window {
    int64_t begin;
    int64_t end;
    bool holds(int64_t t) const { return begin <= t && t <= end; }
};

// Each session from its start to its last time stamp or to its start plus
// its elapsed time, whichever is later, widened by a day on both sides.
std::vector<Window> session_windows(std::span<FitMessage const> messages)
{
    std::vector<Window> windows;
    for (auto const& message : messages) {
        if (message.global != MESG_SESSION)
            continue;
        auto const* start_value = message.field("start_time");
        auto start = start_value ? unix_seconds(*start_value) : std::nullopt;
        if (!start)
            continue;
        int64_t end = *start;
        if (auto const* stamp = message.field("timestamp"))
            end = std::max(end, unix_seconds(*stamp).value_or(end));
        if (auto const* elapsed = message.field("total_elapsed_time")) {
            auto seconds = numeric_value(*elapsed);
            if (seconds && std::isfinite(*seconds) && *seconds > 0 && *seconds < 1e12)
                end = std::max(end, *start + int64_t(*seconds));
        }
        windows.push_back({ *start - DAY, end + DAY });
    }
    return windows;
}

// The largest run of sorted times whose neighbours lie at most a day apart
// (the earliest of equal runs).
Window busiest_run(std::vector<int64_t> const& sorted)
{
    Window best { sorted.front(), sorted.front() };
    size_t best_count = 0;
    size_t run_start = 0;
    for (size_t i = 1; i <= sorted.size(); ++i) {
        if (i < sorted.size() && sorted[i] - sorted[i - 1] <= DAY)
            continue;
        if (i - run_start > best_count) {
            best_count = i - run_start;
            best = { sorted[run_start], sorted[i - 1] };
        }
        run_start = i;
    }
    return best;
}

// Sorted, overlapping windows merged, so that each row is placed by one
// binary search however many sessions the file claims.
std::vector<Window> merged(std::vector<Window> windows)
{
    std::sort(windows.begin(), windows.end(), [](Window const& a, Window const& b) { return a.begin < b.begin; });
    std::vector<Window> out;
    for (auto const& w : windows) {
        if (!out.empty() && w.begin <= out.back().end)
            out.back().end = std::max(out.back().end, w.end);
        else
            out.push_back(w);
    }
    return out;
}

bool inside(std::vector<Window> const& windows, int64_t t)
{
    auto after = std::upper_bound(windows.begin(), windows.end(), t, [](int64_t v, Window const& w) { return v < w.begin; });
    return after != windows.begin() && std::prev(after)->holds(t);
}

}

void drop_stray_rows(std::vector<FitRow>& rows, std::span<FitMessage const> messages)
{
    std::vector<int64_t> times;
    for (auto const& row : rows)
        if (row.timestamp)
            times.push_back(*row.timestamp);
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());

    // A session that holds no row is no guide: it may itself come from the damage.
    auto windows = session_windows(messages);
    std::erase_if(windows, [&](Window const& w) {
        auto first = std::lower_bound(times.begin(), times.end(), w.begin);
        return first == times.end() || *first > w.end;
    });
    if (windows.empty())
        windows.push_back(busiest_run(times));
    windows = merged(std::move(windows));
    std::erase_if(rows, [&](FitRow const& row) { return row.timestamp && !inside(windows, *row.timestamp); });
}

}
