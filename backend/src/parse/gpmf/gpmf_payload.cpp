/*
 * Decodes one GPMF payload by walking its DEVC device records and the STRM streams inside them. It
 * appends timed GPS fixes, accelerometer and gyroscope triplets, and camera temperatures to a
 * shared GpmfAccumulator. Each stream is walked twice. The first walk gathers scales, fix,
 * precision, GPSU time and axis orientation into a StreamState. The second walk decodes the data
 * records with that state, so a SCAL record applies wherever it appears in the stream. The payload
 * is also pre-scanned for GPS9, and the anchor is set only once, by the first usable GPSU or GPS9
 * time.
 */
#include "parse/gpmf/gpmf_payload.h"

#include <cmath>

namespace tl {

namespace {

constexpr uint32_t KEY_DEVC = fourcc("DEVC");
constexpr uint32_t KEY_STRM = fourcc("STRM");

// What a stream declares about itself before its data are read.
struct StreamState {
    // Each optional stays empty until its record appears, and a later record with the same key
    // replaces the earlier value.
    std::optional<uint32_t> fix;
    std::optional<uint16_t> precision;
    std::optional<double> time;
    // Starts as a single divisor of 1.0, so a stream without SCAL decodes its raw values.
    std::vector<double> scales { 1.0 };
    ImuAxes axes;
};

std::vector<double> parse_scales(GpmfRecord const& record)
{
    // Types 's' and 'S' are 2 bytes wide, and 'S' and 'L' are unsigned. Any other type is read as
    // signed 4-byte values. Trailing bytes too short for a full value are ignored.
    bool const narrow = record.type == 's' || record.type == 'S';
    bool const is_unsigned = record.type == 'S' || record.type == 'L';
    size_t const width = narrow ? 2 : 4;
    std::vector<double> scales;
    scales.reserve(record.data.size() / width);
    for (size_t at = 0; at + width <= record.data.size(); at += width) {
        uint8_t const* p = record.data.data() + at;
        if (narrow)
            scales.push_back(is_unsigned ? double(be_u16(p)) : double(be_i16(p)));
        else
            scales.push_back(is_unsigned ? double(be_u32(p)) : double(be_i32(p)));
    }
    // An empty SCAL record still leaves one divisor of 1.0, so field_scale never indexes an empty
    // list.
    if (scales.empty())
        scales.push_back(1.0);
    return scales;
}

double field_scale(std::vector<double> const& scales, size_t k)
{
    // A single scale applies to every field. With several scales, field k takes its own, and
    // fields past the end of the list take 1.0. A zero divisor becomes 1.0.
    double s = scales.size() == 1 ? scales[0] : (k < scales.size() ? scales[k] : 1.0);
    return s == 0 ? 1.0 : s;
}

// Spreads n entries evenly over the payload. For example, start 2.0, duration 1.0 and n = 4 give
// 2.0, 2.25, 2.5 and 2.75.
double entry_time(double start, double duration, size_t i, size_t n) { return start + double(i) * duration / double(n); }

void read_stream_state(Bytes stream, StreamState& state)
{
    walk_gpmf(stream, [&](GpmfRecord const& record) {
        switch (record.key) {
        case fourcc("GPSF"):
            // A record too short to hold its value clears the state, which decode_stream treats
            // the same as absent.
            state.fix = record.data.size() >= 4 ? std::optional(be_u32(record.data.data())) : std::nullopt;
            break;
        case fourcc("GPSP"):
            state.precision = record.data.size() >= 2 ? std::optional(be_u16(record.data.data())) : std::nullopt;
            break;
        case fourcc("GPSU"):
            state.time = parse_gpsu(record.data);
            break;
        case fourcc("SCAL"):
            state.scales = parse_scales(record);
            break;
        case fourcc("ORIN"):
            // An unusable orientation keeps the previous axes, which start as the default mapping.
            if (auto axes = parse_imu_orientation(record.data))
                state.axes = *axes;
            break;
        default:
            break;
        }
    });
}

void append_gps_entry(uint8_t const* entry, double t, std::vector<double> const& scales, GpmfAccumulator& out)
{
    // Reads only the first four 4-byte fields, as latitude, longitude, altitude and speed, each
    // divided by its own scale.
    out.gps.push_back({
        t,
        be_i32(entry) / field_scale(scales, 0),
        be_i32(entry + 4) / field_scale(scales, 1),
        be_i32(entry + 8) / field_scale(scales, 2),
        be_i32(entry + 12) / field_scale(scales, 3),
    });
}

void decode_gps5(GpmfRecord const& record, StreamState const& state, double start, double duration, GpmfAccumulator& out)
{
    if (record.struct_size != 20 || record.repeat == 0)
        return;
    for (size_t i = 0; i < record.repeat; ++i)
        append_gps_entry(record.data.data() + i * 20, entry_time(start, duration, i, record.repeat), state.scales, out);
}

void decode_gps9(GpmfRecord const& record, StreamState const& state, double start, double duration, GpmfAccumulator& out)
{
    size_t const size = record.struct_size;
    if (size < 20 || record.repeat == 0)
        return;
    for (size_t i = 0; i < record.repeat; ++i) {
        uint8_t const* entry = record.data.data() + i * size;
        double const t = entry_time(start, duration, i, record.repeat);
        if (size >= 24) {
            // In entries of 24 bytes or more, the last two bytes hold the fix and the two bytes
            // before them the precision. An entry with a fix below 2 or a precision above 1000 is
            // skipped, so GPS9 is filtered per entry.
            uint16_t const fix = be_u16(entry + size - 2);
            uint16_t const precision = be_u16(entry + size - 4);
            if (fix < 2 || precision > 1000)
                continue;
        }
        // Only the first kept entry of at least 32 bytes sets the anchor, and only if no GPSU time
        // set it earlier. Subtracting t turns the entry's time into the Unix time of clip time 0.
        if (size >= 32 && !out.anchor) {
            double const days = be_i32(entry + 20) / field_scale(state.scales, 5);
            double const seconds = be_i32(entry + 24) / field_scale(state.scales, 6);
            // Days count from 2000-01-01, which is 946,684,800 s after the Unix epoch.
            out.anchor = seconds + days * 86400.0 + 946'684'800.0 - t;
        }
        append_gps_entry(entry, t, state.scales, out);
    }
}

void append_camera_temp(GpmfRecord const& record, double start, GpmfAccumulator& out)
{
    // Only the first value of a float record is used.
    if (record.type != 'f' || record.data.size() < 4)
        return;
    double const value = be_f32(record.data.data());
    if (!std::isfinite(value))
        return;
    // Readings at one time overwrite each other when merged; keeping only the
    // last bounds the list by the number of payloads.
    if (!out.camera_temp.empty() && out.camera_temp.back().t == start)
        out.camera_temp.back().celsius = value;
    else
        out.camera_temp.push_back({ start, value });
}

void decode_stream(Bytes stream, double start, double duration, bool payload_has_gps9, GpmfAccumulator& out)
{
    StreamState state;
    read_stream_state(stream, state);

    // A missing fix or precision counts as good. The stream fails only when a present fix is below
    // 2 or a present precision is above 1000.
    bool const good = (!state.fix || *state.fix >= 2) && (!state.precision || *state.precision <= 1000);
    if (state.time && good && !out.anchor)
        out.anchor = *state.time - start;

    walk_gpmf(stream, [&](GpmfRecord const& record) {
        switch (record.key) {
        case fourcc("ACCL"):
            decode_imu_triplets(record, state.scales, start, duration, out.accel, state.axes);
            break;
        case fourcc("GYRO"):
            decode_imu_triplets(record, state.scales, start, duration, out.gyro, state.axes);
            break;
        case fourcc("TMPC"):
            append_camera_temp(record, start, out);
            break;
        case fourcc("GPS5"):
            // GPS9 anywhere in the payload suppresses every GPS5 record, so fixes are not added
            // twice.
            if (good && !payload_has_gps9)
                decode_gps5(record, state, start, duration, out);
            break;
        case fourcc("GPS9"):
            decode_gps9(record, state, start, duration, out);
            break;
        default:
            break;
        }
    });
}

template<typename Handler>
void for_each_stream(Bytes payload, Handler&& handle)
{
    walk_gpmf(payload, [&](GpmfRecord const& device) {
        // Records that are not nested DEVC or STRM containers are skipped without error.
        if (device.key != KEY_DEVC || !device.nested())
            return;
        walk_gpmf(device.data, [&](GpmfRecord const& stream) {
            if (stream.key == KEY_STRM && stream.nested())
                handle(stream.data);
        });
    });
}

}

std::optional<ImuAxes> parse_imu_orientation(Bytes data)
{
    if (data.size() < 3)
        return std::nullopt;
    // Every byte after the three letters must be zero. Padding is accepted, but a fourth letter
    // makes the declaration unusable.
    for (size_t i = 3; i < data.size(); ++i) {
        if (data[i] != 0)
            return std::nullopt;
    }
    ImuAxes axes;
    bool seen[3] = {};
    for (uint8_t stored = 0; stored < 3; ++stored) {
        uint8_t const letter = data[stored];
        // Clearing bit 0x20 folds lower case to upper, and letter != upper then marks a negated
        // axis. Example "zxY": Z comes from stored value 0 negated, X from value 1 negated, and Y
        // from value 2.
        uint8_t const upper = letter & ~0x20;
        if (upper < 'X' || upper > 'Z')
            return std::nullopt;
        size_t const axis = upper - 'X';
        // A repeated letter rejects the declaration, so every accepted result gives each axis
        // exactly one source.
        if (seen[axis])
            return std::nullopt;
        seen[axis] = true;
        axes.source[axis] = stored;
        axes.negated[axis] = letter != upper;
    }
    return axes;
}

void decode_imu_triplets(GpmfRecord const& record, std::vector<double> const& scales, double start, double duration,
    std::vector<ImuReading>& target, ImuAxes const& axes)
{
    if (record.struct_size != 6 || record.repeat == 0)
        return;
    // The first scale alone divides all three values. A missing or zero scale counts as 1.0.
    double const scale = scales.empty() || scales[0] == 0 ? 1.0 : scales[0];
    for (size_t i = 0; i < record.repeat; ++i) {
        uint8_t const* entry = record.data.data() + i * 6;
        double const stored[3] = { double(be_i16(entry)), double(be_i16(entry + 2)), double(be_i16(entry + 4)) };
        auto const axis = [&](size_t k) {
            double const value = stored[axes.source[k]] / scale;
            // Writing 0.0 - value gives +0.0 for a zero reading, where unary minus would give
            // -0.0.
            return axes.negated[k] ? 0.0 - value : value;
        };
        target.push_back({ entry_time(start, duration, i, record.repeat), axis(0), axis(1), axis(2) });
    }
}

void parse_gpmf_payload(Bytes payload, double start, double duration, GpmfAccumulator& accumulator)
{
    bool has_gps9 = false;
    // This pass only detects GPS9, so GPS5 is dropped even in streams that come before the GPS9
    // stream.
    for_each_stream(payload, [&](Bytes stream) {
        walk_gpmf(stream, [&](GpmfRecord const& record) { has_gps9 |= record.key == fourcc("GPS9"); });
    });
    for_each_stream(payload, [&](Bytes stream) { decode_stream(stream, start, duration, has_gps9, accumulator); });
}

}
