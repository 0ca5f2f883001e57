/*
 * Declares how the activity layer reads a decoded FIT message list. The first group of functions
 * builds spans, lap starts, sport names and totals from that list. The apply_ functions take the
 * row vector by mutable reference and change it in place from the same messages. activity_sport
 * and activity_totals each return one result for the whole list.
 */
#pragma once

// What the reader draws from an activity's structure beyond its records:
// sessions and sport, heart-rate messages, pool lengths, laps and totals.

#include "model/track.h"
#include "parse/fit/fit_rows.h"
#include "parse/fit/fit_value.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tl::fit {

struct SessionSpan {
    int64_t start;
    int64_t end;
    bool foot_sport;
};

struct LengthSpan {
    double start;
    double end;
    double distance;
};

struct LapStart {
    int64_t start;
    bool empty;
};

std::vector<double> numbers_of(FitValue const*);
std::vector<SessionSpan> session_spans(std::span<FitMessage const>);
std::vector<LengthSpan> length_spans(std::span<FitMessage const>);
std::vector<LapStart> lap_starts(std::span<FitMessage const>);
std::vector<std::string> sport_names(std::span<FitMessage const>);
std::optional<double> session_total(FitMessage const& session, std::string_view key);

void apply_foot_sport(std::vector<FitRow>&, std::span<FitMessage const>);
void apply_heart_rate_messages(std::vector<FitRow>&, std::span<FitMessage const>);
void apply_pool_distance(std::vector<FitRow>&, std::span<FitMessage const>);
void apply_lap_indexes(std::vector<FitRow>&, std::span<FitMessage const>);

std::optional<std::string> activity_sport(std::span<FitMessage const>);
SortedValues activity_totals(std::span<FitMessage const>);

}
