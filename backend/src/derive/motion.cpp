/*
 * Fills per-sample g-force and lean angle in place, using only channels the sample already
 * carries. derive_gforce prefers the accelerometer magnitude over the lateral and longitudinal
 * pair. derive_lean leaves any existing lean alone; otherwise it blends a gravity-tilt estimate
 * with a yaw-rate estimate according to speed.
 */
#include "derive/geo.h"
#include "derive/steps.h"

#include <algorithm>
#include <cmath>

namespace tl {

// Below LEAN_BLEND_FROM only the tilt estimate counts. The turn estimate's weight then rises
// linearly over LEAN_BLEND_SPAN: at speed 2.25 the weight is 0.5, and at 3 it is full.
static constexpr double LEAN_BLEND_FROM = 1.5;
static constexpr double LEAN_BLEND_SPAN = 1.5;
static constexpr double LEAN_LIMIT = 70;

void derive_gforce(std::vector<Sample>& samples)
{
    for (auto& s : samples) {
        if (s.accel) {
            auto [x, y, z] = *s.accel;
            // Accelerometer magnitude over standard gravity, so a resting reading of (0, 0,
            // STANDARD_GRAVITY) gives 1.
            s.gforce = std::sqrt(x * x + y * y + z * z) / STANDARD_GRAVITY;
        } else if (s.lateralG && s.longitudinalG) {
            // lateralG and longitudinalG combine without scaling, and this branch runs only when
            // there is no accelerometer.
            s.gforce = std::sqrt(*s.lateralG * *s.lateralG + *s.longitudinalG * *s.longitudinalG);
        }
    }
}

// Two estimates: the tilt of the gravity vector (good when slow) and the
// centripetal balance of yaw rate and speed (good when moving), blended.
void derive_lean(std::vector<Sample>& samples)
{
    for (auto& s : samples) {
        if (s.lean)
            continue;
        bool moving = s.speed && s.gyro && *s.speed > LEAN_BLEND_FROM;
        double turn = 0;
        if (moving)
            turn = std::asin(std::clamp((*s.gyro)[2] * *s.speed / STANDARD_GRAVITY, -1.0, 1.0)) * DEGREES_PER_RADIAN;
        double lean;
        if (s.accel) {
            double tilt = std::atan2((*s.accel)[0], (*s.accel)[2]) * DEGREES_PER_RADIAN;
            if (moving) {
                double w = std::clamp((*s.speed - LEAN_BLEND_FROM) / LEAN_BLEND_SPAN, 0.0, 1.0);
                lean = (1 - w) * tilt + w * turn;
            } else {
                lean = tilt;
            }
        } else if (moving) {
            lean = turn;
        } else {
            // With no accelerometer and no speed above the blend start, lean stays empty.
            continue;
        }
        s.lean = std::clamp(lean, -LEAN_LIMIT, LEAN_LIMIT);
    }
}

}
