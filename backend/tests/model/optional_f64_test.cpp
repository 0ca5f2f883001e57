/*
 * Checks that OptionalF64 counts every stored double as present, NaN included, and compares with
 * std::optional like one. It also checks that track_to_json leaves out a cleared channel but
 * writes a present NaN as null.
 */
#include "model/optional_f64.h"
#include "model/track.h"
#include "model/track_json.h"

#include <bit>
#include <gtest/gtest.h>

TEST(OptionalF64, keeps_a_present_nan_apart_from_absence)
{
    tl::OptionalF64 absent;
    tl::OptionalF64 nan = std::numeric_limits<double>::quiet_NaN();
    // Even the reserved bit pattern, read from a file as a value, stays present.
    tl::OptionalF64 odd = std::bit_cast<double>(0x7FF4'0000'A85E'0001ull);
    EXPECT_FALSE(absent);
    EXPECT_TRUE(nan);
    EXPECT_TRUE(odd);
    EXPECT_EQ(absent, std::nullopt);
    EXPECT_EQ(absent, std::optional<double> {});
    EXPECT_NE(tl::OptionalF64(1.5), std::optional<double> {});
    EXPECT_EQ(tl::OptionalF64(1.5), std::optional<double>(1.5));

    tl::Sample s;
    s.t = 1;
    s.hr = nan;
    s.power = odd;
    s.speed = 2.0;
    // After reset, speed is absent again, so the expected sample text has no speed key at all.
    s.speed.reset();
    tl::Track track;
    track.name = "x";
    track.samples.push_back(s);
    auto json = tl::track_to_json(track);
    EXPECT_NE(json.find(R"({"t":1,"hr":null,"power":null})"), std::string::npos) << json;
}
