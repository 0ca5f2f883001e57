#include "parse/fit/fit_activity.h"
#include "parse/fit/fit_chain.h"
#include "parse/fit/fit_rows.h"
#include "parse/readers.h"

#include <vector>

namespace tl {

namespace {

bool wanted_message(uint16_t global)
{
    using namespace fit;
    return global == MESG_RECORD || global == MESG_SESSION || global == MESG_LAP || global == MESG_LENGTH
        || global == MESG_HR || global == MESG_SPORT;
}

bool valid_utf8(std::string const& s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = uint8_t(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80)
                return false;
        if (n == 2 && c < 0xC2)
            return false;
        i += n;
    }
    return true;
}

std::string track_name(std::filesystem::path const& path)
{
    std::string file = path.filename().string();
    if (file.empty() || !valid_utf8(file))
        return "FIT activity";
    if (file == "..")
        return file;
    auto dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return file;
    return file.substr(0, dot);
}

}

ParseResult<Track> parse_fit(std::filesystem::path const& path, std::string_view bytes)
{
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    fit::repair_first_header(copy);
    auto decoded = fit::decode_chain(copy, wanted_message);
    if (!decoded)
        return std::unexpected(decoded.error());
    std::span<fit::FitMessage const> messages = decoded->messages;

    auto rows = fit::build_rows(messages);
    if (rows.empty())
        return std::unexpected(ParseError::no_telemetry("FIT file has no Record messages"));
    bool absolute = fit::drop_relative_rows(rows);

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
    if (absolute && t0)
        track.startUnix = double(*t0);
    track.samples.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        auto const& row = rows[i];
        Sample& sample = track.samples.emplace_back();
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
