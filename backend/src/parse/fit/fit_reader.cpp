/*
 * Turns the bytes of a FIT file, or a chain of them, into a Track. The chain walker hands each
 * data record to a callback, which feeds record messages to a RowBuilder and keeps session, lap,
 * length, heart-rate and sport messages. The kept messages then filter and adjust the rows, and
 * sport and totals are read from them. Sample times are seconds from the first row that has a time
 * stamp.
 */
#include "model/utf8.h"
#include "parse/fit/fit_activity.h"
#include "parse/fit/fit_chain.h"
#include "parse/fit/fit_decoder.h"
#include "parse/fit/fit_rows.h"
#include "parse/fit/fit_stray_rows.h"
#include "parse/fit/fit_text.h"
#include "parse/readers.h"

#include <vector>

namespace tl {

namespace {

bool structure_message(uint16_t global)
{
    using namespace fit;
    // These are the messages read again after the walk; records are the only other kind decoded.
    return global == MESG_SESSION || global == MESG_LAP || global == MESG_LENGTH || global == MESG_HR || global == MESG_SPORT;
}

std::string track_name(std::filesystem::path const& path)
{
    std::string file = path.filename().string();
    // An empty or non-UTF-8 file name falls back to a fixed name.
    if (file.empty() || !is_valid_utf8(file))
        return "FIT activity";
    if (file == "..")
        return file;
    auto dot = file.rfind('.');
    // A name with no dot, or only a leading one such as ".fit", is kept whole; "ride.fit" becomes
    // "ride".
    if (dot == std::string::npos || dot == 0)
        return file;
    return file.substr(0, dot);
}

}

ParseResult<Track> parse_fit(std::filesystem::path const& path, std::string_view bytes)
{
    // Records become rows as they come, through a scratch arena; the few
    // messages of the activity's structure are kept for the steps below.
    fit::FitDecoder decoder;
    fit::FitArena kept;
    fit::FitArena scratch;
    std::vector<fit::FitMessage> structure;
    fit::RowBuilder row_builder(bytes.size());
    auto walked = fit::walk_chain(std::span(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size()), decoder,
        [&](fit::FitDataRecord const& record) {
            uint16_t global = record.definition->global;
            if (global == fit::MESG_RECORD) {
                // The row holds only numbers taken from the message, so the scratch arena can be
                // emptied right after each record.
                row_builder.add(decoder.decode_message(record, scratch));
                scratch.reset();
            } else if (structure_message(global)) {
                // Structure messages stay in the kept arena, since their texts and fields are read
                // after the walk; RowBuilder::add uses only the sport ones.
                structure.push_back(decoder.decode_message(record, kept));
                row_builder.add(structure.back());
            }
        });
    if (!walked)
        return std::unexpected(walked.error());
    std::span<fit::FitMessage const> messages = structure;

    auto rows = row_builder.finish();
    if (rows.empty())
        return std::unexpected(ParseError::no_telemetry("FIT file has no Record messages"));
    // Relative rows go first, so the stray-row filter compares only times on one scale.
    bool absolute = fit::drop_relative_rows(rows);
    if (walked->damaged)
        fit::drop_stray_rows(rows, messages);

    fit::apply_foot_sport(rows, messages);
    fit::apply_heart_rate_messages(rows, messages);
    fit::apply_pool_distance(rows, messages);
    fit::apply_lap_indexes(rows, messages);

    std::optional<int64_t> t0;
    for (auto const& row : rows) {
        if (row.timestamp) {
            t0 = row.timestamp;
            break;
        }
    }

    Track track;
    track.source = TrackSource::Fit;
    track.name = track_name(path);
    // A start time is set only when the times count from the FIT epoch rather than from power-on.
    if (absolute && t0)
        track.startUnix = double(*t0);
    track.samples.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        auto const& row = rows[i];
        Sample& sample = track.samples.emplace_back();
        // When a row has a time stamp, t0 is set, because it is the first such stamp; rows without
        // one fall back to their index.
        sample.t = row.timestamp ? double(*row.timestamp - *t0) : double(i);
        sample.lat = row.lat;
        sample.lon = row.lon;
        sample.ele = row.altitude;
        sample.speed = row.speed;
        sample.distance = row.distance;
        sample.calories = row.calories;
        sample.steps = row.steps;
        sample.hr = row.heart_rate;
        sample.cadence = row.cadence;
        sample.power = row.power;
        sample.temp = row.temperature;
        sample.lapIndex = row.lap_index;
    }
    track.sport = fit::activity_sport(messages);
    track.totals = fit::activity_totals(messages);
    return track;
}

}
