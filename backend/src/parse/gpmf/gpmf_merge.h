#pragma once

// Merging the decoded streams onto one time base of samples: GPS fixes where
// they are, a 50 Hz grid where GPS is missing, IMU readings averaged into the
// nearest sample.

#include "model/parse_error.h"
#include "model/track.h"
#include "parse/gpmf/gpmf_payload.h"

#include <string>
#include <vector>

namespace tl {

inline constexpr double IMU_GRID_STEP_S = 0.02;
inline constexpr size_t MAX_TRACK_SAMPLES = 200'000;

enum class ImuChannel { Accel, Gyro };

std::vector<double> build_time_base(std::vector<GpsFix> const& gps, std::vector<ImuReading> const& accel,
    std::vector<ImuReading> const& gyro);

// The sample closest to t in ascending `times` (not empty); ties go to the earlier.
size_t nearest_sample_index(std::vector<double> const& times, double t);

void bin_imu_to_samples(std::vector<ImuReading> const& readings, std::vector<double> const& times,
    std::vector<Sample>& samples, ImuChannel target);

std::vector<Sample> merge_gpmf_samples(GpmfAccumulator const& accumulator);

// The Track of everything decoded, or the no-telemetry failure.
ParseResult<Track> gpmf_track(GpmfAccumulator const& accumulator, std::string name);

}
