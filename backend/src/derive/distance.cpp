/*
 * Fills each sample's distance with a running sum of great-circle steps between accepted
 * positions, and flags unplaced samples: those without a position unless they carry a finite
 * recorded distance, plus every rejected glitch. A position implying more than 200 m/s from the
 * anchor is held as a glitch. A later good position rejects the held glitches and strips their
 * coordinates, while five glitches in a row are taken as a real jump. A finite recorded distance
 * replaces the running sum from that sample on.
 */
#include "derive/geo.h"
#include "derive/steps.h"

#include <algorithm>
#include <cmath>

namespace tl {

static constexpr double GLITCH_SPEED = 200;
static constexpr int GLITCHES_ACCEPTED_AS_JUMP = 5;
static constexpr double STILL_TIME = 3;

UnplacedFlags derive_distance(std::vector<Sample>& samples, bool index_times)
{
    bool any_missing = std::any_of(samples.begin(), samples.end(), [](Sample const& s) { return !s.distance; });
    bool any_input
        = std::any_of(samples.begin(), samples.end(), [](Sample const& s) { return has_position(s) || s.distance; });
    // When there is nothing to fill, or nothing to fill it from, an empty flag vector is returned
    // and distances are left untouched.
    if (!any_missing || !any_input)
        return {};

    UnplacedFlags unplaced(samples.size(), 0);
    struct Anchor {
        double lat, lon, t;
    };
    std::optional<Anchor> anchor;
    double cum = 0;
    int glitches = 0;
    std::vector<size_t> pending;
    std::vector<size_t> rejected;

    for (size_t i = 0; i < samples.size(); ++i) {
        Sample& s = samples[i];
        bool positioned = has_position(s);
        unplaced[i] = !positioned;
        if (positioned) {
            Anchor here { *s.lat, *s.lon, s.t };
            if (!anchor) {
                anchor = here;
            } else {
                double d = haversine_m(anchor->lat, anchor->lon, here.lat, here.lon);
                double dt = here.t - anchor->t;
                // Example: 250 m in 1 s is a glitch. With index times or a non-positive time step,
                // only a non-finite distance counts as one.
                bool glitch = !std::isfinite(d) || !(dt <= 0 || index_times || d <= GLITCH_SPEED * dt);
                if (glitch) {
                    // The fifth glitch becomes the anchor without adding its jump to the sum, and
                    // the four before it keep their positions.
                    if (++glitches == GLITCHES_ACCEPTED_AS_JUMP) {
                        anchor = here;
                        pending.clear();
                        glitches = 0;
                    } else {
                        pending.push_back(i);
                    }
                } else {
                    // A repeated position within 3 s keeps the older anchor time, so the next
                    // speed check spans the longer interval.
                    if (d > 0 || dt > STILL_TIME)
                        anchor = here;
                    rejected.insert(rejected.end(), pending.begin(), pending.end());
                    pending.clear();
                    glitches = 0;
                    cum += d;
                }
            }
        }
        if (!s.distance) {
            s.distance = cum;
        } else if (std::isfinite(*s.distance)) {
            unplaced[i] = 0;
            cum = *s.distance;
        } else {
            s.distance = cum;
        }
    }
    rejected.insert(rejected.end(), pending.begin(), pending.end());
    for (size_t i : rejected) {
        samples[i].lat.reset();
        samples[i].lon.reset();
        unplaced[i] = 1;
    }
    return unplaced;
}

}
