#include "model/track_json.h"

#include "model/json_writer.h"

namespace tl {

namespace {

void write_point(JsonWriter& w, GeoPoint const& p)
{
    w.begin_object();
    w.key("lat");
    w.number(p.lat);
    w.key("lon");
    w.number(p.lon);
    w.end_object();
}

// Samples are the bulk of the output: written with prebuilt key prefixes.
class SampleWriter {
public:
    explicit SampleWriter(JsonWriter& w)
        : m_w(w)
        , m_out(w.buffer())
    {
    }

    void write(Sample const& s)
    {
        m_out += "{\"t\":";
        m_w.append_number(s.t);
        field(",\"lat\":", s.lat);
        field(",\"lon\":", s.lon);
        field(",\"ele\":", s.ele);
        field(",\"speed\":", s.speed);
        field(",\"distance\":", s.distance);
        field(",\"calories\":", s.calories);
        field(",\"steps\":", s.steps);
        field(",\"hr\":", s.hr);
        field(",\"cadence\":", s.cadence);
        field(",\"power\":", s.power);
        field(",\"temp\":", s.temp);
        field(",\"grade\":", s.grade);
        vector(",\"accel\":[", s.accel);
        vector(",\"gyro\":[", s.gyro);
        field(",\"gforce\":", s.gforce);
        field(",\"lean\":", s.lean);
        field(",\"heading\":", s.heading);
        field(",\"lateralG\":", s.lateralG);
        field(",\"longitudinalG\":", s.longitudinalG);
        field(",\"rpm\":", s.rpm);
        field(",\"throttle\":", s.throttle);
        field(",\"brake\":", s.brake);
        field(",\"gear\":", s.gear);
        if (s.lapIndex) {
            m_out += ",\"lapIndex\":";
            char buffer[16];
            m_out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, *s.lapIndex).ptr);
        }
        field(",\"lapTime\":", s.lapTime);
        field(",\"deltaToBest\":", s.deltaToBest);
        for (auto const& [key, value] : s.extras) {
            m_out += ',';
            m_w.append_string(key);
            m_out += ':';
            m_w.append_number(value);
        }
        m_out += '}';
    }

private:
    void field(std::string_view prefix, std::optional<double> const& value)
    {
        if (!value)
            return;
        m_out += prefix;
        m_w.append_number(*value);
    }

    void vector(std::string_view prefix, std::optional<Vec3> const& value)
    {
        if (!value)
            return;
        m_out += prefix;
        m_w.append_number((*value)[0]);
        m_out += ',';
        m_w.append_number((*value)[1]);
        m_out += ',';
        m_w.append_number((*value)[2]);
        m_out += ']';
    }

    JsonWriter& m_w;
    std::string& m_out;
};

}

void write_track_json(Track const& track, std::string& out)
{
    // Most samples carry a handful of channels; one reservation avoids most regrowth.
    out.reserve(out.size() + 1024 + track.samples.size() * 160);
    JsonWriter w(out);
    w.begin_object();
    if (!track.totals.empty()) {
        w.key("totals");
        w.begin_object();
        for (auto const& [key, value] : track.totals) {
            w.key_text(key);
            w.number(value);
        }
        w.end_object();
    }
    w.key("name");
    w.string(track.name);
    w.key("source");
    w.string(track_source_json(track.source));
    if (track.startUnix) {
        w.key("startUnix");
        w.number(*track.startUnix);
    }
    w.key("duration");
    w.number(track.duration);
    w.key("sampleCount");
    w.integer(track.sampleCount);
    if (track.bounds) {
        w.key("bounds");
        w.begin_object();
        w.key("minLat");
        w.number(track.bounds->minLat);
        w.key("maxLat");
        w.number(track.bounds->maxLat);
        w.key("minLon");
        w.number(track.bounds->minLon);
        w.key("maxLon");
        w.number(track.bounds->maxLon);
        w.end_object();
    }
    w.key("availableFields");
    w.begin_array();
    for (auto const& field : track.availableFields)
        w.string(field);
    w.end_array();
    w.key("stats");
    w.begin_array();
    for (auto const& stat : track.stats) {
        w.begin_object();
        w.key("field");
        w.string(stat.field);
        w.key("min");
        w.number(stat.min);
        w.key("max");
        w.number(stat.max);
        w.key("avg");
        w.number(stat.avg);
        w.end_object();
    }
    w.end_array();
    w.key("samples");
    w.begin_array();
    SampleWriter samples(w);
    for (size_t i = 0; i < track.samples.size(); ++i) {
        if (i)
            out += ',';
        samples.write(track.samples[i]);
    }
    w.end_array();
    if (!track.laps.empty()) {
        w.key("laps");
        w.begin_array();
        for (auto const& lap : track.laps) {
            w.begin_object();
            w.key("index");
            w.integer(lap.index);
            w.key("startT");
            w.number(lap.startT);
            w.key("endT");
            w.number(lap.endT);
            w.key("duration");
            w.number(lap.duration);
            w.key("isComplete");
            w.boolean(lap.isComplete);
            w.end_object();
        }
        w.end_array();
    }
    if (track.bestLap) {
        w.key("bestLap");
        w.integer(*track.bestLap);
    }
    if (track.startFinish) {
        w.key("startFinish");
        w.begin_object();
        w.key("a");
        write_point(w, track.startFinish->a);
        w.key("b");
        write_point(w, track.startFinish->b);
        w.end_object();
    }
    if (track.sport) {
        w.key("sport");
        w.string(*track.sport);
    }
    w.end_object();
}

std::string track_to_json(Track const& track)
{
    std::string out;
    write_track_json(track, out);
    return out;
}

}
