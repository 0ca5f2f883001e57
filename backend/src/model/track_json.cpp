/*
 * Turns a Track into the page's JSON text. Fixed parts go through JsonWriter, while the samples
 * array is written by SampleWriter straight into the string's memory, using key prefixes that
 * carry their own comma. Long sample lists are split into contiguous pieces that worker threads
 * format into separate strings, which are then appended in order. The buffer is reserved once,
 * from an estimate probed over up to 256 samples.
 */
#include "model/track_json.h"

#include "model/json_writer.h"
#include "model/large_buffer.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>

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

    // Samples are the bulk of the output: written straight into room reserved
    // for the largest sample, with prebuilt key prefixes.
    class SampleWriter {
    public:
        explicit SampleWriter(std::string& out)
            : m_out(out)
            , m_length(out.size())
        {
        }

        // Trims the string back to the text actually written. A writer must be destroyed before
        // anything else appends to the same string, and write_range's scope ensures this.
        ~SampleWriter() { m_out.resize(m_length); }

        void write(Sample const& s, bool first)
        {
            // Worst case for this sample: 30 × (20 + 32) + 8 = 1568 bytes for the fixed fields.
            // Each extra adds its escaped key, a number, a comma and a colon, for example 2 × 6 +
            // 2 + 32 + 2 = 48 bytes for a 2-byte key.
            size_t room = MAX_FIXED_SAMPLE;
            for (auto const& [key, value] : s.extras)
                room += JsonWriter::max_string_length(key) + JsonWriter::MAX_NUMBER_LENGTH + 2;
            // Grows to the largest of the capacity, twice the size and this sample's need, so
            // growth is spread over many samples.
            if (m_out.size() < m_length + room) {
                // Room that is written before it is read: no need to clear it.
                size_t size = std::max({ m_out.capacity(), m_out.size() * 2, m_length + room });
                m_out.resize_and_overwrite(size, [](char*, size_t n) { return n; });
            }
            // Writing starts at m_length, not size(): past it lies spare room from an earlier
            // grow.
            char* p = m_out.data() + m_length;
            if (!first)
                *p++ = ',';
            p = put(p, "{\"t\":");
            p = JsonWriter::write_number(p, s.t);
            p = field(p, ",\"lat\":", s.lat);
            p = field(p, ",\"lon\":", s.lon);
            p = field(p, ",\"ele\":", s.ele);
            p = field(p, ",\"speed\":", s.speed);
            p = field(p, ",\"distance\":", s.distance);
            p = field(p, ",\"calories\":", s.calories);
            p = field(p, ",\"steps\":", s.steps);
            p = field(p, ",\"hr\":", s.hr);
            p = field(p, ",\"cadence\":", s.cadence);
            p = field(p, ",\"power\":", s.power);
            p = field(p, ",\"temp\":", s.temp);
            p = field(p, ",\"grade\":", s.grade);
            p = vector(p, ",\"accel\":[", s.accel);
            p = vector(p, ",\"gyro\":[", s.gyro);
            p = field(p, ",\"gforce\":", s.gforce);
            p = field(p, ",\"lean\":", s.lean);
            p = field(p, ",\"heading\":", s.heading);
            p = field(p, ",\"lateralG\":", s.lateralG);
            p = field(p, ",\"longitudinalG\":", s.longitudinalG);
            p = field(p, ",\"rpm\":", s.rpm);
            p = field(p, ",\"throttle\":", s.throttle);
            p = field(p, ",\"brake\":", s.brake);
            p = field(p, ",\"gear\":", s.gear);
            // A uint32_t has at most 10 digits and is written as an integer, never through
            // write_number.
            if (s.lapIndex) {
                p = put(p, ",\"lapIndex\":");
                p = std::to_chars(p, p + JsonWriter::MAX_NUMBER_LENGTH, *s.lapIndex).ptr;
            }
            p = field(p, ",\"lapTime\":", s.lapTime);
            p = field(p, ",\"deltaToBest\":", s.deltaToBest);
            for (auto const& [key, value] : s.extras) {
                *p++ = ',';
                p = JsonWriter::write_string(p, key);
                *p++ = ':';
                p = JsonWriter::write_number(p, value);
            }
            *p++ = '}';
            m_length = static_cast<size_t>(p - m_out.data());
        }

    private:
        // 27 keyed numbers and two arrays of three, with their longest keys.
        static constexpr size_t MAX_FIXED_SAMPLE = 30 * (20 + JsonWriter::MAX_NUMBER_LENGTH) + 8;

        template<size_t N> static char* put(char* p, char const (&text)[N])
        {
            std::memcpy(p, text, N - 1);
            return p + N - 1;
        }

        // t is always written first, so every optional field can start with its own comma, and an
        // absent value writes nothing. OptionalF64 fields convert to the std::optional parameter.
        template<size_t N> static char* field(char* p, char const (&prefix)[N], std::optional<double> const& value)
        {
            if (!value)
                return p;
            p = put(p, prefix);
            return JsonWriter::write_number(p, *value);
        }

        template<size_t N> static char* vector(char* p, char const (&prefix)[N], std::optional<Vec3> const& value)
        {
            if (!value)
                return p;
            p = put(p, prefix);
            p = JsonWriter::write_number(p, (*value)[0]);
            *p++ = ',';
            p = JsonWriter::write_number(p, (*value)[1]);
            *p++ = ',';
            p = JsonWriter::write_number(p, (*value)[2]);
            *p++ = ']';
            return p;
        }

        std::string& m_out;
        size_t m_length;
    };

    // From a few samples spread over the track: one reservation instead of
    // regrowing (and copying) a buffer of many megabytes.
    size_t estimated_samples_size(std::vector<Sample> const& samples)
    {
        if (samples.empty())
            return 0;
        size_t const probes = std::min<size_t>(samples.size(), 256);
        size_t bytes = 0;
        for (size_t k = 0; k < probes; ++k) {
            // Probes are spread evenly: with 1000 samples and 256 probes, probe 1 reads sample 3
            // and probe 255 reads sample 996.
            Sample const& s = samples[k * samples.size() / probes];
            size_t fields = s.lat.has_value() + s.lon.has_value() + s.ele.has_value() + s.speed.has_value()
                + s.distance.has_value() + s.calories.has_value() + s.steps.has_value() + s.hr.has_value()
                + s.cadence.has_value() + s.power.has_value() + s.temp.has_value() + s.grade.has_value()
                + 3 * s.accel.has_value() + 3 * s.gyro.has_value() + s.gforce.has_value() + s.lean.has_value()
                + s.heading.has_value() + s.lateralG.has_value() + s.longitudinalG.has_value() + s.rpm.has_value()
                + s.throttle.has_value() + s.brake.has_value() + s.gear.has_value() + s.lapIndex.has_value()
                + s.lapTime.has_value() + s.deltaToBest.has_value();
            // Rough size: 32 bytes base plus 26 per present value, with accel and gyro counting
            // three each. Each extra adds its key length plus 28.
            bytes += 32 + fields * 26;
            for (auto const& [key, value] : s.extras)
                bytes += key.size() + 28;
        }
        // Average probe size times the sample count, plus an eighth: an average of 500 bytes over
        // 100,000 samples gives 56,250,000.
        return bytes / probes * samples.size() * 9 / 8;
    }

    // Number formatting is most of the cost: long tracks are written in pieces
    // on several threads and joined.
    void write_samples(std::vector<Sample> const& samples, std::string& out)
    {
        constexpr size_t SAMPLES_PER_PIECE = 25'000;
        size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        // At most one piece per 25,000 samples and one per thread, with threads capped at 8. So
        // 60,000 samples give 3 pieces, and 20,000 give 1, which is written on this thread. A
        // hardware_concurrency of 0 counts as 1.
        size_t pieces = std::min(threads, (samples.size() + SAMPLES_PER_PIECE - 1) / SAMPLES_PER_PIECE);
        auto write_range = [&samples](size_t begin, size_t end, std::string& into) {
            SampleWriter writer(into);
            // i is the index in the whole track, so only sample 0 lacks a leading comma, and the
            // pieces can be joined as they are.
            for (size_t i = begin; i < end; ++i)
                writer.write(samples[i], i == 0);
        };
        if (pieces <= 1) {
            write_range(0, samples.size(), out);
            return;
        }
        std::vector<std::string> texts(pieces - 1);
        std::vector<std::future<void>> done;
        for (size_t k = 1; k < pieces; ++k) {
            // texts is not resized after this point, so references into it stay valid. k is copied
            // so that each task keeps its own piece number.
            done.push_back(std::async(std::launch::async, [&, k] {
                // With 60,000 samples in 3 pieces, piece 1 spans 20,000 to 40,000 and piece 2
                // spans 40,000 to 60,000. Piece 0 ends at 60,000 / 3 = 20,000, so the ranges meet
                // with no gap or overlap.
                size_t begin = samples.size() * k / pieces, end = samples.size() * (k + 1) / pieces;
                // Each worker reserves its share of the whole estimate plus 4 KiB; SampleWriter
                // still grows the string if that falls short.
                reserve_large(texts[k - 1], estimated_samples_size(samples) / pieces + 4096);
                write_range(begin, end, texts[k - 1]);
            }));
        }
        write_range(0, samples.size() / pieces, out);
        // get() waits for each worker and rethrows any exception it raised, so every piece is
        // finished before it is appended.
        for (auto& piece : done)
            piece.get();
        for (auto const& text : texts)
            out += text;
    }

}

void write_track_json(Track const& track, std::string& out)
{
    // One reservation covers the fixed fields and the estimated samples. Existing text in out is
    // kept, since the JSON is appended to it.
    reserve_large(out, out.size() + 4096 + estimated_samples_size(track.samples));
    JsonWriter w(out);
    w.begin_object();
    if (!track.totals.empty()) {
        w.key("totals");
        w.begin_object();
        for (auto const& [key, value] : track.totals) {
            // Totals keys go through key_text, so they are escaped, unlike the literal names given
            // to key().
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
    // Writes around the JsonWriter. begin_array left it expecting no comma, and end_array adds
    // none, so the samples' own commas are all the array needs. No writer call may come between
    // begin_array and this.
    write_samples(track.samples, out);
    w.end_array();
    // laps, bestLap, startFinish and sport are left out when empty or unset, while
    // availableFields, stats and samples are always written, possibly as [].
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
