#pragma once

// Decoding of one GPMF payload (one sample of the telemetry track) into the
// streams the Track uses: GPS fixes, accelerometer, gyroscope and camera
// temperature, each entry timed within the payload's stretch of the clip.

#include "parse/gpmf/gpmf_klv.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tl {

inline constexpr size_t MAX_GPMF_PAYLOAD_BYTES = 16'777'216;
// GPS plus accelerometer plus gyroscope entries; temperature does not count.
inline constexpr size_t MAX_GPMF_ELEMENTS = 12'800'000;

struct GpsFix {
    double t = 0;
    double lat = 0;
    double lon = 0;
    double alt = 0;
    double speed = 0;
};

struct ImuReading {
    double t = 0;
    double x = 0;
    double y = 0;
    double z = 0;
};

struct TempReading {
    double t = 0;
    double celsius = 0;
};

struct GpmfAccumulator {
    std::optional<double> anchor; // Unix seconds of clip time 0
    std::vector<GpsFix> gps;
    std::vector<ImuReading> accel;
    std::vector<ImuReading> gyro;
    std::vector<TempReading> camera_temp;

    size_t element_count() const { return gps.size() + accel.size() + gyro.size(); }
};

// Which stored value of a triplet feeds X, Y and Z, and with which sign.
// Without a declaration the camera stores Z, X, Y.
struct ImuAxes {
    std::array<uint8_t, 3> source { 1, 2, 0 };
    std::array<bool, 3> negated { false, false, false };
};

// The stream's own axis declaration: three letters, one per stored value,
// naming the axis it carries; lower case for a negated axis ("zxY").
std::optional<ImuAxes> parse_imu_orientation(Bytes data);

void parse_gpmf_payload(Bytes payload, double start, double duration, GpmfAccumulator& accumulator);

void decode_imu_triplets(GpmfRecord const& record, std::vector<double> const& scales, double start, double duration,
    std::vector<ImuReading>& target, ImuAxes const& axes = {});

double gpsu_to_unix(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, double seconds);

// The UTC time of a GPSU record ("160616153712.000"), or nothing when unusable.
std::optional<double> parse_gpsu(Bytes data);

}
