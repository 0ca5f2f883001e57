/*
 * Finds heart rate, cadence, temperature, power and speed values inside each trkpt element by
 * scanning text rather than parsing XML. Tag names are matched case-insensitively after any
 * namespace prefix. scan_trkpt_extensions cuts the text into one block per "<trkpt" and runs
 * search_block once per block over all wanted names; find_extension_value runs the same search for
 * a single name. When two names give the same quantity, the first of the pair wins: cad over
 * cadence, atemp over temp, power over PowerInWatts.
 */
#include "parse/gpx/gpx_extensions.h"

#include "parse/csv/text_scan.h"

#include <array>
#include <cmath>
#include <span>

namespace tl::gpx {

namespace {

// Indexes both WANTED_NAMES and the per-block search array, so the enum and the names must stay in
// the same order.
enum Wanted { Hr, Cad, Cadence, Atemp, Temp, Power, PowerInWatts, Speed, WantedCount };

constexpr std::array<std::string_view, WantedCount> WANTED_NAMES
    = { "hr", "cad", "cadence", "atemp", "temp", "power", "PowerInWatts", "speed" };

// done marks a name whose search has ended, with or without a value.
struct Search {
    bool done = false;
    std::optional<double> value;
};

// Walks the tags of `block` once and settles every wanted name the way a
// separate search for it would: the first finite number wins, a non-finite
// one ends that name's search without a value, other text lets it go on.
void search_block(std::string_view block, std::span<Search> searches, std::span<std::string_view const> names)
{
    // Counts names still open; the walk stops as soon as all are settled.
    size_t open_searches = searches.size();
    size_t pos = 0;
    while (open_searches && (pos = block.find('<', pos)) != std::string_view::npos) {
        size_t at = pos;
        pos += 1;
        // Closing tags, comments, declarations and processing instructions carry no value and are
        // skipped.
        if (pos < block.size() && (block[pos] == '!' || block[pos] == '/' || block[pos] == '?'))
            continue;
        size_t name_end = pos;
        while (name_end < block.size() && block[name_end] != '/' && block[name_end] != '>'
            && !text::space_at(block, name_end))
            ++name_end;
        auto name = block.substr(pos, name_end - pos);
        if (size_t colon = name.rfind(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        bool any = false;
        for (size_t i = 0; i < searches.size(); ++i)
            any |= !searches[i].done && text::ascii_iequals(name, names[i]);
        if (!any)
            continue;
        // A matching tag with no '>' ends every matching search without a value and, through
        // ended, the whole walk.
        size_t tag_end = block.find('>', at);
        std::optional<double> parsed;
        bool ended = false;
        if (tag_end == std::string_view::npos) {
            ended = true;
        } else if (block[tag_end - 1] != '/') {
            // The value is the trimmed text up to the next '<', so "<hr> 142 </hr>" reads 142. A
            // self-closing tag leaves parsed empty.
            size_t value_end = block.find('<', tag_end + 1);
            auto value = text::trim(block.substr(tag_end + 1,
                value_end == std::string_view::npos ? std::string_view::npos : value_end - tag_end - 1));
            parsed = text::read_decimal(value);
        }
        for (size_t i = 0; i < searches.size(); ++i) {
            auto& s = searches[i];
            if (s.done || !text::ascii_iequals(name, names[i]))
                continue;
            if (ended || (parsed && !std::isfinite(*parsed))) {
                s.done = true;
            } else if (parsed) {
                s.done = true;
                s.value = parsed;
            } else {
                // Text that is not a number, or a self-closing tag, leaves the name open for a
                // later tag of the same name.
                continue;
            }
            --open_searches;
        }
        if (ended)
            return;
    }
}

}

std::optional<double> find_extension_value(std::string_view block, std::string_view local_name)
{
    Search search;
    search_block(block, std::span(&search, 1), std::span(&local_name, 1));
    return search.value;
}

std::vector<TrkptExtras> scan_trkpt_extensions(std::string_view text)
{
    std::vector<TrkptExtras> entries;
    size_t pos = 0;
    // A self-closing or unterminated trkpt still yields an empty entry, keeping entries in step
    // with the count of "<trkpt".
    while ((pos = text.find("<trkpt", pos)) != std::string_view::npos) {
        size_t tag_end = text.find('>', pos);
        if (tag_end == std::string_view::npos) {
            entries.emplace_back();
            break;
        }
        if (text[tag_end - 1] == '/') {
            entries.emplace_back();
            pos = tag_end + 1;
            continue;
        }
        size_t close = text.find("</trkpt>", pos);
        // Without a closing tag the block runs to the end of the text, and the scan stops after
        // it.
        auto block = text.substr(pos, close == std::string_view::npos ? std::string_view::npos : close - pos);
        std::array<Search, WantedCount> searches;
        search_block(block, searches, WANTED_NAMES);
        auto& entry = entries.emplace_back();
        entry.hr = searches[Hr].value;
        entry.cadence = searches[Cad].value ? searches[Cad].value : searches[Cadence].value;
        entry.temperature = searches[Atemp].value ? searches[Atemp].value : searches[Temp].value;
        entry.power = searches[Power].value ? searches[Power].value : searches[PowerInWatts].value;
        entry.speed = searches[Speed].value;
        if (close == std::string_view::npos)
            break;
        // 8 is the length of "</trkpt>".
        pos = close + 8;
    }
    return entries;
}

}
