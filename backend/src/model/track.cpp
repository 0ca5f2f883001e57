/*
 * Keeps SortedValues in the byte order of its keys using binary search, and gives each TrackSource
 * its JSON name.
 */
#include "model/track.h"

#include <algorithm>

namespace tl {

// Compares as string_view, that is byte by byte, which is the same order set() uses for its append
// check.
static auto lower_bound_key(std::vector<SortedValues::Entry> const& entries, std::string_view key)
{
    return std::lower_bound(entries.begin(), entries.end(), key,
        [](SortedValues::Entry const& e, std::string_view k) { return std::string_view(e.first) < k; });
}

void SortedValues::set(std::string_view key, double value)
{
    // Readers store a row's channels in key order: those go at the end.
    if (m_entries.empty() || std::string_view(m_entries.back().first) < key) {
        m_entries.emplace_back(std::string(key), value);
        return;
    }
    // Out of order: an existing key is updated in place, and a new key is inserted at its sorted
    // position, moving the later entries along.
    auto it = lower_bound_key(m_entries, key);
    if (it != m_entries.end() && it->first == key) {
        m_entries[it - m_entries.begin()].second = value;
        return;
    }
    m_entries.insert(it, Entry { std::string(key), value });
}

std::optional<double> SortedValues::get(std::string_view key) const
{
    auto it = lower_bound_key(m_entries, key);
    if (it != m_entries.end() && it->first == key)
        return it->second;
    return std::nullopt;
}

// Returns false for an absent key. Removal keeps the remaining entries sorted.
bool SortedValues::erase(std::string_view key)
{
    auto it = lower_bound_key(m_entries, key);
    if (it == m_entries.end() || it->first != key)
        return false;
    m_entries.erase(it);
    return true;
}

std::string_view track_source_json(TrackSource source)
{
    switch (source) {
    case TrackSource::Gpx: return "gpx";
    case TrackSource::Fit: return "fit";
    case TrackSource::Gpmf: return "gpmf";
    case TrackSource::Vbo: return "vbo";
    case TrackSource::RaceBox: return "racebox";
    case TrackSource::RaceChrono: return "racechrono";
    case TrackSource::Aim: return "aim";
    case TrackSource::Csv: return "csv";
    }
    // Reached only for a value outside the enum, such as one cast from a raw byte; it is written
    // as csv.
    return "csv";
}

}
