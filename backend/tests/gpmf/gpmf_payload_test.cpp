/*
 * Checks parse_gpmf_payload, which decodes one DEVC payload and appends GPS fixes, IMU readings,
 * camera temperatures and a Unix-time anchor to a GpmfAccumulator. Entries of a stream are spread
 * evenly over the payload's start and duration. The cases cover: GPS9 taking precedence over GPS5,
 * the GPSF/GPSP quality gate, GPSU text parsing, axis order from ORIN, SCAL handling by type, and
 * how malformed records end decoding. Most tests run a table of named cases and print the name
 * with any failing check.
 */
#include "gpmf_builder.h"
#include "parse/gpmf/gpmf_merge.h"
#include "parse/gpmf/gpmf_payload.h"

#include <gtest/gtest.h>

using namespace tl;
using namespace tl::test;

namespace {

Bytes bytes_of(std::string const& s) { return { reinterpret_cast<uint8_t const*>(s.data()), s.size() }; }

// Decodes one payload into a fresh accumulator; start defaults to 0 and duration to 1 second.
GpmfAccumulator decode(std::string const& payload, double start = 0, double duration = 1)
{
    GpmfAccumulator accumulator;
    parse_gpmf_payload(bytes_of(payload), start, duration, accumulator);
    return accumulator;
}

// The state records come first, then scales for lat, lon, alt, speed2d and speed3d, then one fix;
// lat 500000000 scales to 50.0.
std::string gps5_stream(std::initializer_list<std::string> state, int32_t lat)
{
    std::string records;
    for (auto const& r : state)
        records += r;
    return nest("STRM", { records, scal32({ 10000000, 10000000, 1000, 1000, 100 }), gps5({ { lat, 93550506, 248083, 1499, 146 } }) });
}

Gps9Entry gps9_entry(int32_t lat, uint16_t precision = 396, uint16_t fix = 3)
{
    // 2025-01-07 is day 9138 after 2000-01-01; 10:33:02.100 is 37,982,100 ms.
    return { lat, 93550506, 248083, 1499, 146, 9138, 37982100, precision, fix };
}

}

TEST(GpmfPayload, gps9_replaces_gps5_only_in_its_own_payload)
{
    // The payload with both streams gives only the GPS9 fix (48.8083646). The GPS5-only payload
    // after it still adds its own fix at 50.0, so the preference does not carry over to later
    // payloads.
    auto const both = devc({ gps5_stream({}, 500000000), strm({ gps9_scal(), gps9({ gps9_entry(488083646) }) }) });
    auto const only_gps5 = devc({ gps5_stream({}, 500000000) });
    GpmfAccumulator accumulator;
    parse_gpmf_payload(bytes_of(both), 0, 1, accumulator);
    parse_gpmf_payload(bytes_of(only_gps5), 1, 1, accumulator);
    ASSERT_EQ(accumulator.gps.size(), 2u);
    EXPECT_DOUBLE_EQ(accumulator.gps[0].lat, 48.8083646);
    EXPECT_DOUBLE_EQ(accumulator.gps[0].lon, 9.3550506);
    EXPECT_DOUBLE_EQ(accumulator.gps[0].alt, 248.083);
    EXPECT_DOUBLE_EQ(accumulator.gps[0].speed, 1.499);
    EXPECT_DOUBLE_EQ(accumulator.gps[1].lat, 50.0);
    EXPECT_DOUBLE_EQ(accumulator.gps[1].t, 1.0);
}

TEST(GpmfPayload, stream_quality_gate_decides_gps5_and_its_time)
{
    struct Case {
        char const* name;
        std::string state;
        bool good;
    };
    // A missing GPSF or GPSP passes the gate. The fix must be at least 2 and the precision at most
    // 1000. A GPSF typed 'S' instead of 'L' is treated as absent, so precision 500 alone decides
    // that case.
    Case const cases[] = {
        { "no fix, no precision", "", true },
        { "fix 0", gpsf(0), false },
        { "fix 1", gpsf(1), false },
        { "fix 2", gpsf(2), true },
        { "precision 1000", gpsf(3) + gpsp(1000), true },
        { "precision 1001", gpsf(3) + gpsp(1001), false },
        { "short fix record is no fix", klv("GPSF", 'S', 2, 1, be(0, 2)) + gpsp(500), true },
    };
    for (auto const& c : cases) {
        auto const acc = decode(devc({ gps5_stream({ c.state, gpsu("160616153712.000") }, 500000000) }), 3.0);
        EXPECT_EQ(acc.gps.size(), c.good ? 1u : 0u) << c.name;
        EXPECT_EQ(acc.anchor.has_value(), c.good) << c.name;
        if (c.good)
            EXPECT_DOUBLE_EQ(*acc.anchor, 1466091432.0 - 3.0) << c.name;
    }
}

TEST(GpmfPayload, gps9_drops_bad_entries_and_anchors_on_the_first_good_one)
{
    // GPS9 judges each entry by its own fix and precision. Entry 0 has fix 1 and entry 1 has
    // precision 1001, so only entries 2 and 3 are kept. With 4 entries over 2 s from 10 s, they
    // land at 10 + 2 × 0.5 = 11 s and 11.5 s.
    auto const acc = decode(devc({ strm({ gpsf(0), gps9_scal(),
                                gps9({ gps9_entry(100000000, 396, 1), gps9_entry(200000000, 1001, 3), gps9_entry(300000000), gps9_entry(400000000) }) }) }),
        10.0, 2.0);
    ASSERT_EQ(acc.gps.size(), 2u); // the stream's own gate does not apply to GPS9
    EXPECT_DOUBLE_EQ(acc.gps[0].lat, 30.0);
    EXPECT_DOUBLE_EQ(acc.gps[0].t, 11.0);
    EXPECT_DOUBLE_EQ(acc.gps[1].t, 11.5);
    ASSERT_TRUE(acc.anchor.has_value());
    // The anchor comes from entry 2's days and millis fields converted to Unix time, minus its
    // track time of 11 s.
    EXPECT_NEAR(*acc.anchor, 1736245982.1 - 11.0, 1e-6);
}

TEST(GpmfPayload, gpsu_texts)
{
    struct Case {
        char const* name;
        std::string text;
        std::optional<double> unix_time;
    };
    // Leading and trailing NULs and whitespace are trimmed, and each two-character field is read
    // as a signed number, so "+6" is accepted. The seconds take the rest of the text and must be a
    // finite number. Text that is not valid UTF-8, or a field boundary falling inside a multibyte
    // character, gives no time.
    Case const cases[] = {
        { "plain", "160616153712.000", 1466091432.0 },
        { "NULs and blanks around", std::string("\0 160616153712.5\t\0", 19), 1466091432.5 },
        { "signed field: year +6", "+60616153712", 1150472232.0 },
        { "too short", "16061615371", std::nullopt },
        { "field not a number", "16a616153712.000", std::nullopt },
        { "seconds not a number", "1606161537xx", std::nullopt },
        { "seconds not finite", "1606161537inf", std::nullopt },
        { "invalid UTF-8", "160616153712.0\xff", std::nullopt },
        { "field splits a character", "16061615\xc3\xa9" "12.000", std::nullopt },
    };
    for (auto const& c : cases) {
        auto got = parse_gpsu(bytes_of(c.text));
        ASSERT_EQ(got.has_value(), c.unix_time.has_value()) << c.name;
        if (got)
            EXPECT_DOUBLE_EQ(*got, *c.unix_time) << c.name;
    }
    // gpsu_to_unix returns fractional seconds, negative before the epoch; half a second before it
    // gives -0.5.
    EXPECT_EQ(gpsu_to_unix(1970, 1, 1, 0, 0, 0), 0.0);
    EXPECT_EQ(gpsu_to_unix(2000, 1, 1, 0, 0, 0), 946684800.0);
    EXPECT_EQ(gpsu_to_unix(2000, 3, 1, 0, 0, 0), 951868800.0);
    EXPECT_EQ(gpsu_to_unix(1969, 12, 31, 23, 59, 59.5), -0.5);

    // The last GPSU of a stream decides, even when it is unusable.
    auto const acc = decode(devc({ gps5_stream({ gpsu("160616153712.000"), gpsu("bad") }, 1) }));
    EXPECT_FALSE(acc.anchor.has_value());
}

TEST(GpmfPayload, imu_triplets_are_stored_z_x_y_unless_the_stream_declares_its_axes)
{
    struct Case {
        char const* name;
        std::string orientation;
        Vec3 expected;
    };
    auto orin = [](std::string const& letters) { return klv("ORIN", 'c', uint8_t(letters.size()), 1, letters); };
    // Each ORIN letter names the axis of the stored value at its position, and lowercase negates
    // it. With zxY the stored 9.8 becomes z = -9.8 and 0.1 becomes x = -0.1. A declaration that is
    // not three distinct letters falls back to z, x, y.
    Case const cases[] = {
        { "no declaration", "", { 0.1, 0.2, 9.8 } },
        { "ZXY", orin("ZXY"), { 0.1, 0.2, 9.8 } },
        { "zxY negates Z and X", orin("zxY"), { -0.1, 0.2, -9.8 } },
        { "XYZ", orin("XYZ"), { 9.8, 0.1, 0.2 } },
        { "repeated axis is ignored", orin("zzY"), { 0.1, 0.2, 9.8 } },
        { "not three letters is ignored", orin("ZX"), { 0.1, 0.2, 9.8 } },
    };
    for (auto const& c : cases) {
        auto const acc = decode(devc({ strm({ c.orientation, scal16({ 100 }), triplets("ACCL", { { 980, 10, 20 } }) }) }));
        ASSERT_EQ(acc.accel.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(acc.accel[0].x, c.expected[0]) << c.name;
        EXPECT_DOUBLE_EQ(acc.accel[0].y, c.expected[1]) << c.name;
        EXPECT_DOUBLE_EQ(acc.accel[0].z, c.expected[2]) << c.name;
    }

    // The GYRO with a 4-byte struct is not a triplet and the ACCL is empty, so only the two good
    // readings are kept. They sit at 1.0 + i × 0.5/2.
    auto const acc = decode(devc({ strm({ scal16({ 0 }), triplets("GYRO", { { 1, 2, 3 }, { 4, 5, 6 } }),
                                 klv("GYRO", 's', 4, 1, "abcd"), klv("ACCL", 's', 6, 0, "") }) }),
        1.0, 0.5);
    ASSERT_EQ(acc.gyro.size(), 2u);
    EXPECT_TRUE(acc.accel.empty());
    EXPECT_DOUBLE_EQ(acc.gyro[1].t, 1.25);
    EXPECT_DOUBLE_EQ(acc.gyro[1].x, 5); // scale 0 counts as 1
}

TEST(GpmfPayload, scale_lists_by_type_letter_and_field)
{
    struct Case {
        char const* name;
        std::string scal;
        GpsFix expected;
    };
    // A single SCAL value divides every field, and a shorter list leaves the later fields at 1.
    // The type letter decides signedness: FFFF is 65535 unsigned but -1 signed, which flips every
    // sign. The fourth GPS5 field, 4000, is the one that becomes speed.
    Case const cases[] = {
        { "one scale for all fields", scal32({ 10 }), { 0, 100, 200, 300, 400 } },
        { "short list: missing fields scale 1", scal32({ 10, 100 }), { 0, 100, 20, 3000, 4000 } },
        { "scale 0 counts as 1", scal32({ 0, 0, 0, 0, 0 }), { 0, 1000, 2000, 3000, 4000 } },
        { "unsigned 16-bit", klv("SCAL", 'S', 2, 1, be(0xFFFF, 2)), { 0, 1000 / 65535.0, 2000 / 65535.0, 3000 / 65535.0, 4000 / 65535.0 } },
        { "signed 16-bit", klv("SCAL", 's', 2, 1, be(0xFFFF, 2)), { 0, -1000, -2000, -3000, -4000 } },
        { "unsigned 32-bit", klv("SCAL", 'L', 4, 1, be(0xFFFFFFFF, 4)), { 0, 1000 / 4294967295.0, 2000 / 4294967295.0, 3000 / 4294967295.0, 4000 / 4294967295.0 } },
        { "empty list is 1", klv("SCAL", 'l', 4, 0, ""), { 0, 1000, 2000, 3000, 4000 } },
    };
    for (auto const& c : cases) {
        auto const acc = decode(devc({ strm({ c.scal, gps5({ { 1000, 2000, 3000, 4000, 5000 } }) }) }));
        ASSERT_EQ(acc.gps.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(acc.gps[0].lat, c.expected.lat) << c.name;
        EXPECT_DOUBLE_EQ(acc.gps[0].lon, c.expected.lon) << c.name;
        EXPECT_DOUBLE_EQ(acc.gps[0].alt, c.expected.alt) << c.name;
        EXPECT_DOUBLE_EQ(acc.gps[0].speed, c.expected.speed) << c.name;
    }
}

TEST(GpmfPayload, malformed_records_end_only_their_level)
{
    std::string const good = strm({ scal16({ 1 }), triplets("ACCL", { { 1, 2, 3 } }) });
    std::string const overlong = klv("STRM", '\0', 1, 200, "") ; // announces 200 bytes it does not have
    // The DEVC typed 'L' holds no nested records but does not stop the payload. The overlong STRM
    // inside the last device ends only that device.
    std::string const payload = devc({ good }) + klv("DEVC", 'L', 4, 1, be(0, 4)) + nest("DEVC", { good, overlong, good });
    auto const acc = decode(payload);
    // The first device and the second device's first stream; the record after the overlong one is not reached.
    EXPECT_EQ(acc.accel.size(), 2u);

    // The first 20 bytes end inside the SCAL record, short of the length the DEVC header
    // announces, so nothing is decoded.
    auto const cut = decode(devc({ good }).substr(0, 20));
    EXPECT_TRUE(cut.accel.empty());
}

TEST(GpmfPayload, camera_temperature_is_read_from_float_records)
{
    auto tmpc = [](float value) { return klv("TMPC", 'f', 4, 1, be(std::bit_cast<uint32_t>(value), 4)); };
    // Only finite 'f' TMPC values are kept: the 'l' record and the NaN are dropped. The one
    // reading takes the payload start of 2 s as its time.
    auto const acc = decode(devc({ strm({ tmpc(41.5f) }), strm({ klv("TMPC", 'l', 4, 1, be(7, 4)) }),
                                strm({ tmpc(std::numeric_limits<float>::quiet_NaN()) }) }),
        2.0);
    ASSERT_EQ(acc.camera_temp.size(), 1u);
    EXPECT_EQ(acc.camera_temp[0].t, 2.0);
    EXPECT_EQ(acc.camera_temp[0].celsius, 41.5);
}
