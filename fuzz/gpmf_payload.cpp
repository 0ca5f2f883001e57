// One GPMF payload through the decoder and the merge onto the time base.

#include "parse/gpmf/gpmf_merge.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    tl::GpmfAccumulator accumulator;
    tl::Bytes const payload(data, size);
    tl::parse_gpmf_payload(payload, 0, 1.001, accumulator);
    // A second pass later in the clip, as the next sample of the track.
    tl::parse_gpmf_payload(payload, 1.001, 1.001, accumulator);
    (void)tl::gpmf_track(accumulator, "clip");
    return 0;
}
