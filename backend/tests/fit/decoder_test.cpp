/*
 * Drives the FIT decoder with byte streams from FitBuilder. It checks both the raw message view
 * from decode_chain and the Track that parse_fit builds from it. The cases cover header sizes,
 * chained files, damaged or trailing bytes and the exact error texts. They also cover byte order,
 * invalid values, compressed timestamps, component expansion with accumulation, sub-fields, enum
 * names, developer fields, very large messages and repair of non-UTF-8 text. Most files define
 * local message 0 as a record and write one record per second from T0.
 */
#include "fit_builder.h"

#include "parse/fit/fit_chain.h"
#include "parse/readers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tl::fit::test {
namespace {

// Unix start time of the generated records; fit_time converts it to the file's own seconds.
constexpr int64_t T0 = 1'500'000'000;

// Writes one record (global 20) per rate, holding a timestamp and a heart rate, one second apart
// from T0. The builder is returned unfinished so that callers can append or chain before finish.
FitBuilder heart_rate_file(std::initializer_list<uint8_t> rates)
{
    FitBuilder b;
    b.define(0, 20, { record::timestamp, record::heart_rate });
    int64_t t = T0;
    for (uint8_t hr : rates)
        b.data(0, cat({ u32(fit_time(t++)), u8(hr) }));
    return b;
}

// Heart rate per sample, with -1 where a sample has none, so a missing value shows up in a vector
// comparison.
std::vector<double> heart_rates(Track const& track)
{
    std::vector<double> out;
    for (auto const& s : track.samples)
        out.push_back(s.hr.value_or(-1));
    return out;
}

ParseResult<Track> parse(Bytes const& bytes)
{
    return parse_fit("x.fit", std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

// Returns "ok" on success and otherwise the displayed error text, so the failure tests compare
// whole messages.
std::string failure(Bytes const& bytes)
{
    auto result = parse(bytes);
    return result ? std::string("ok") : result.error().display();
}

// Runs only the decoder, without building a track, so tests can inspect decoded fields and
// expanded components.
FitMessages decode(Bytes bytes)
{
    auto result = decode_chain(bytes);
    EXPECT_TRUE(result.has_value());
    return std::move(*result);
}

// Bytes 4 to 7 of the header hold the data size. Both 0 and 9 fall short of the three records
// written, yet all three are read with either header size. The 12-byte header has no header CRC
// and is built by hand with the same records.
TEST(FitDecoder, reads_both_header_sizes_and_repairs_a_short_data_size)
{
    for (uint8_t header_size : { 12, 14 }) {
        Bytes bytes = heart_rate_file({ 100, 101, 102 }).finish().bytes();
        if (header_size == 12)
            bytes = FitBuilder(12).define(0, 20, { record::timestamp, record::heart_rate })
                        .data(0, cat({ u32(fit_time(T0)), u8(100) }))
                        .data(0, cat({ u32(fit_time(T0 + 1)), u8(101) }))
                        .data(0, cat({ u32(fit_time(T0 + 2)), u8(102) }))
                        .finish()
                        .bytes();
        for (uint32_t declared : { 0u, 9u }) {
            Bytes patched = bytes;
            auto size = u32(declared);
            std::copy(size.begin(), size.end(), patched.begin() + 4);
            auto track = parse(patched);
            ASSERT_TRUE(track) << track.error().display();
            EXPECT_EQ(heart_rates(*track), (std::vector<double> { 100, 101, 102 })) << int(header_size) << " " << declared;
        }
    }
}

TEST(FitDecoder, chained_files_start_without_the_previous_definitions)
{
    FitBuilder good = heart_rate_file({ 90, 91 });
    // The second file defines local 0 again before its record, so the chain yields all three
    // rates.
    good.finish().chain().define(0, 20, { record::timestamp, record::heart_rate }).data(0, cat({ u32(fit_time(T0 + 5)), u8(92) })).finish();
    auto both = parse(good.bytes());
    ASSERT_TRUE(both);
    EXPECT_EQ(heart_rates(*both), (std::vector<double> { 90, 91, 92 }));

    // The second file reuses local message 0 without defining it.
    FitBuilder leaky = heart_rate_file({ 90, 91 });
    leaky.finish().chain().data(0, cat({ u32(fit_time(T0 + 5)), u8(92) })).finish();
    auto first_only = parse(leaky.bytes());
    ASSERT_TRUE(first_only);
    // Definitions are dropped at each file boundary. The undefined record in the second file is
    // therefore skipped, and the first file's two records survive.
    EXPECT_EQ(heart_rates(*first_only), (std::vector<double> { 90, 91 }));
}

// Once messages have been decoded, later damage is not an error. A record cut short is dropped.
// Trailing bytes end the chain without losing earlier records when they are too short for a
// header, give a header size of 5 or 200, or hold a valid size with tag bytes that are not .FIT.
TEST(FitDecoder, damage_after_the_first_message_keeps_what_came_before)
{
    Bytes whole = heart_rate_file({ 80, 81, 82 }).finish().bytes();
    struct Case {
        char const* what;
        Bytes bytes;
        std::vector<double> rates;
    } cases[] = {
        { "cut inside the third record", Bytes(whole.begin(), whole.end() - 5), { 80, 81 } },
        { "short trailing bytes", cat({ whole, Bytes(11, 0x55) }), { 80, 81, 82 } },
        { "trailing header size too small", cat({ whole, Bytes { 5 }, Bytes(20, 0) }), { 80, 81, 82 } },
        { "trailing header size too large", cat({ whole, Bytes { 200 }, Bytes(20, 0) }), { 80, 81, 82 } },
        { "trailing garbage with a header size", cat({ whole, Bytes { 14 }, Bytes(20, 0x11) }), { 80, 81, 82 } },
    };
    for (auto const& c : cases) {
        auto track = parse(c.bytes);
        ASSERT_TRUE(track) << c.what << ": " << track.error().display();
        EXPECT_EQ(heart_rates(*track), c.rates) << c.what;
    }
}

TEST(FitDecoder, failures_before_any_message_carry_the_decoder_text)
{
    // Header bytes 8 to 11 hold the tag, so changing byte 9 breaks it, and the error points at
    // offset 8.
    Bytes wrong_tag = heart_rate_file({ 1 }).finish().bytes();
    wrong_tag[9] = 'G';
    // Local 3 was never defined, and its data header sits right after the 14-byte header, at 0xe.
    Bytes no_definition = FitBuilder().data(3, Bytes(4, 0)).finish().bytes();
    Bytes cut_definition = heart_rate_file({ 1 }).finish().bytes();
    // A two-field definition takes 12 bytes after the header, so keeping 8 of them leaves it 4
    // bytes short.
    cut_definition.resize(14 + 8);
    Bytes bad_size = heart_rate_file({ 1 }).finish().bytes();
    bad_size[0] = 5;
    // Holds only a file_id message (global 0), so decoding succeeds but there is no record to turn
    // into samples.
    Bytes only_file_id = FitBuilder().define(0, 0, { { 0, 1, 0x00 } }).data(0, u8(4)).finish().bytes();
    struct Case {
        Bytes bytes;
        std::string text;
    } cases[] = {
        { bad_size, "failed to parse fit: invalid FIT header size 5" },
        { wrong_tag, "failed to parse fit: parser error: 'Tag' at position: 0x8" },
        { no_definition, "failed to parse fit: No definition found for local message number 3 at position 0xe" },
        { cut_definition, "failed to parse fit: parser error: requires 4 more bytes" },
        { {}, "no telemetry found: FIT file has no Record messages" },
        { Bytes(11, 0), "no telemetry found: FIT file has no Record messages" },
        { only_file_id, "no telemetry found: FIT file has no Record messages" },
    };
    // Errors before any message carry the decoder's own text. Empty input, 11 zero bytes and a
    // file without records all end as no telemetry rather than as a header error.
    for (auto const& c : cases)
        EXPECT_EQ(failure(c.bytes), c.text);
}

// Architecture byte 1 makes the global number and every field value big-endian. So 0x1388 reads as
// 5000, which is 5.0 m/s at the speed scale of 1000. All-ones values are invalid markers and leave
// heart rate and speed unset rather than 255 or 65.535.
TEST(FitDecoder, big_endian_definitions_and_invalid_values)
{
    FitBuilder b;
    b.define(0, 20, { record::timestamp, record::heart_rate, record::speed }, {}, true);
    // Writes a 32-bit value most significant byte first, to match the big-endian definition.
    auto be32 = [](uint32_t v) { return Bytes { uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) }; };
    b.data(0, cat({ be32(fit_time(T0)), u8(150), Bytes { 0x13, 0x88 } }));
    b.data(0, cat({ be32(fit_time(T0 + 1)), u8(0xFF), Bytes { 0xFF, 0xFF } }));
    auto track = parse(b.finish().bytes());
    ASSERT_TRUE(track);
    ASSERT_EQ(track->samples.size(), 2u);
    EXPECT_EQ(track->startUnix, double(T0));
    EXPECT_EQ(track->samples[0].hr, 150);
    EXPECT_EQ(track->samples[0].speed, 5.0);
    EXPECT_EQ(track->samples[1].t, 1.0);
    EXPECT_FALSE(track->samples[1].hr);
    EXPECT_FALSE(track->samples[1].speed);
}

// A compressed header carries only the low five bits of the time, and the decoder adds the forward
// distance from the earlier low bits. From 30, offset 31 adds 1. Offset 2 is below 31, so it wraps
// to 32 + 2 − 30 = +4 from the base. The same offset again gives the same time.
TEST(FitDecoder, compressed_time_stamps_roll_over_from_the_last_full_one)
{
    int64_t base = T0 - (fit_time(T0) & 0x1F) + 30; // low five bits 30
    FitBuilder b;
    // Local 1 is a record holding only heart rate, since compressed headers supply the time. Only
    // locals 0 to 3 fit in a compressed header.
    b.define(0, 20, { record::timestamp, record::heart_rate }).define(1, 20, { record::heart_rate });
    b.data(0, cat({ u32(fit_time(base)), u8(100) }));
    b.compressed(1, 31, u8(101)); // +1
    b.compressed(1, 2, u8(102));  // wraps: +4
    b.compressed(1, 2, u8(103));  // same time again
    auto track = parse(b.finish().bytes());
    ASSERT_TRUE(track);
    std::vector<double> times;
    for (auto const& s : track->samples)
        times.push_back(s.t);
    EXPECT_EQ(times, (std::vector<double> { 0, 1, 4, 4 }));
}

// The distances 4000, 4080, 4160 and 4800 sixteenths keep only their low 12 bits, so 4160 arrives
// as 64 (4 m) and 4800 as 704 (44 m). Accumulation adds each forward difference, giving 260 and
// then 300. The 8-bit cycles wrap the same way: 254 to 4 adds 6 for 260, and 10 then gives 266,
// reported as total_cycles.
TEST(FitDecoder, components_expand_and_accumulate_across_messages)
{
    // 12 bits of speed (1/100 m/s), 12 bits of distance (1/16 m) that wrap at 256 m.
    auto packed = [](uint32_t speed, uint32_t distance) { return le(speed | (distance & 0xFFF) << 12, 3); };
    FitBuilder b;
    b.define(0, 20, { record::timestamp, record::compressed_speed_distance, record::cycles });
    uint32_t distances[] = { 16 * 250, 16 * 255, 16 * 260, 16 * 300 };
    uint8_t cycles[] = { 250, 254, 4, 10 }; // 255 would be the invalid value
    for (int i = 0; i < 4; ++i)
        b.data(0, cat({ u32(fit_time(T0 + i)), packed(350 + i, distances[i]), u8(cycles[i]) }));
    auto messages = decode(b.finish().bytes());
    ASSERT_EQ(messages.messages.size(), 4u);
    double expected_distance[] = { 250, 255, 260, 300 };
    double expected_cycles[] = { 250, 254, 260, 266 };
    for (int i = 0; i < 4; ++i) {
        auto const& m = messages.messages[i];
        // The packed field stays as its three raw bytes beside the speed and distance expanded
        // from it, and speed also fills enhanced_speed.
        ASSERT_TRUE(m.field("compressed_speed_distance"));
        EXPECT_EQ(m.field("compressed_speed_distance")->as_array().size(), 3u);
        EXPECT_DOUBLE_EQ(*numeric_value(*m.field("speed")), (350 + i) / 100.0);
        EXPECT_DOUBLE_EQ(*numeric_value(*m.field("enhanced_speed")), (350 + i) / 100.0);
        EXPECT_DOUBLE_EQ(*numeric_value(*m.field("distance")), expected_distance[i]) << i;
        EXPECT_DOUBLE_EQ(*numeric_value(*m.field("total_cycles")), expected_cycles[i]) << i;
    }
}

// In session message 18, field 5 is the sport enum and field 10 is total_cycles. Sport 1 also
// exposes total_strides and sport 2 exposes total_strokes. Sport 200 has no name, so it stays
// numeric and gets no sub-field. Message 132 is the HR message.
TEST(FitDecoder, sub_fields_enum_names_and_arrays)
{
    FitBuilder b;
    b.define(0, 18, { { 5, 1, 0x00 }, { 10, 4, 0x86 } });
    b.data(0, cat({ u8(1), u32(4000) }));   // running: strides
    b.data(0, cat({ u8(2), u32(900) }));    // cycling: strokes
    b.data(0, cat({ u8(200), u32(7) }));    // no name, no sub-field
    // Field 6 is three uint8 bpm values and field 10 is a three-byte array holding two 12-bit
    // event times.
    b.define(1, 132, { { 6, 3, 0x02 }, { 10, 3, 0x0D } });
    // Packed 12-bit event times 1024, 2048 (1 s, 2 s) and a byte array holding 0xFF.
    b.data(1, cat({ Bytes { 60, 61, 0xFF }, Bytes { 0x00, 0x04, 0x80 } }));
    auto messages = decode(b.finish().bytes());
    ASSERT_EQ(messages.messages.size(), 4u);
    auto const& running = messages.messages[0];
    EXPECT_EQ(running.field("sport")->as_text(), "running");
    EXPECT_EQ(numeric_value(*running.field("total_cycles")), 4000);
    EXPECT_EQ(numeric_value(*running.field("total_strides")), 4000);
    EXPECT_FALSE(running.field("total_strokes"));
    EXPECT_EQ(numeric_value(*messages.messages[1].field("total_strokes")), 900);
    EXPECT_EQ(numeric_value(*messages.messages[2].field("sport")), 200);
    EXPECT_FALSE(messages.messages[2].field("total_strides"));

    auto const& hr = messages.messages[3];
    auto bpm = hr.field("filtered_bpm")->as_array(); // the invalid 0xFF is dropped
    ASSERT_EQ(bpm.size(), 2u);
    EXPECT_EQ(hr.field("event_timestamp_12")->as_array().size(), 3u); // bytes kept whole
    // event_timestamp is derived from event_timestamp_12 in units of 1/1024 s, with one entry per
    // 12-bit value.
    auto times = hr.field("event_timestamp")->as_array();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_DOUBLE_EQ(*numeric_value(times[0]), 1.0);
    EXPECT_DOUBLE_EQ(*numeric_value(times[1]), 2.0);
}

// describe_developer_field links developer index 0, field 7 to the name Power with base type
// uint16. The record's developer field 9 has no description and is dropped, which leaves the
// timestamp and Power.
TEST(FitDecoder, developer_fields_use_their_descriptions)
{
    FitBuilder b;
    describe_developer_field(b, 0, 7, 0x84, "Power");
    b.define(0, 20, { record::timestamp }, { { 7, 2, 0 }, { 9, 1, 0 } });
    b.data(0, cat({ u32(fit_time(T0)), u16(250), u8(3) }));
    auto messages = decode(b.finish().bytes());
    // The description messages 207 and 206 are decoded too, so only records are kept for the
    // checks.
    std::vector<FitMessage> records;
    for (auto const& m : messages.messages)
        if (m.global == 20)
            records.push_back(m);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0].field("Power"));
    EXPECT_EQ(numeric_value(*records[0].field("Power")), 250);
    EXPECT_EQ(records[0].fields.size(), 2u); // field 9 has no description
}

// A developer field read before its description has no name and is dropped, while the record's
// profile fields still decode. The next record comes after the description and carries power 260.
TEST(FitDecoder, developer_field_before_its_description_loses_nothing_else)
{
    FitBuilder b;
    b.define(0, 20, { record::timestamp, record::heart_rate }, { { 7, 2, 0 } });
    b.data(0, cat({ u32(fit_time(T0)), u8(120), u16(250) }));
    describe_developer_field(b, 0, 7, 0x84, "power");
    b.data(0, cat({ u32(fit_time(T0 + 1)), u8(121), u16(260) }));
    auto track = parse(b.finish().bytes());
    ASSERT_TRUE(track);
    ASSERT_EQ(track->samples.size(), 2u);
    EXPECT_EQ(track->samples[0].hr, 120);
    EXPECT_FALSE(track->samples[0].power);
    EXPECT_EQ(track->samples[1].hr, 121);
    EXPECT_EQ(track->samples[1].power, 260);
}

// The fields are numbered 100 to 199 over and over, each a 255-byte array, and heart rate follows
// them. Then come developer Power (2 bytes) and two 255-byte developer fields that have no
// description. The content fills them in that order: 0x11 bytes, heart rate 99, power 300, then
// 0x22 bytes.
TEST(FitDecoder, messages_larger_than_64_kib)
{
    // 255 fields of 255 bytes and developer fields push a message past 65,535 bytes.
    std::vector<FieldDef> fields;
    for (int i = 0; i < 254; ++i)
        fields.push_back({ uint8_t(100 + i % 100), 255, 0x0D });
    fields.push_back(record::heart_rate);
    FitBuilder b;
    describe_developer_field(b, 0, 1, 0x84, "Power");
    b.define(0, 20, fields, { { 1, 2, 0 }, { 2, 255, 0 }, { 3, 255, 0 } });
    Bytes content(254 * 255, 0x11);
    content.push_back(99);
    content = cat({ content, u16(300), Bytes(510, 0x22) });
    // There are two identical records, so the second shows the decoder stays aligned after the
    // first.
    b.data(0, content).data(0, content);
    auto track = parse(b.finish().bytes());
    ASSERT_TRUE(track) << track.error().display();
    ASSERT_EQ(track->samples.size(), 2u);
    EXPECT_EQ(track->samples[1].hr, 99);
    EXPECT_EQ(track->samples[1].power, 300);
}

// Field 3 of message 12 is an 8-byte string. Each byte that does not form valid UTF-8 becomes
// U+FFFD, and the zero padding ends the text.
TEST(FitDecoder, strings_that_are_not_utf8_are_repaired)
{
    FitBuilder b;
    b.define(0, 12, { { 3, 8, 0x07 } }).data(0, text("Caf\xE9 \xC3", 8));
    auto messages = decode(b.finish().bytes());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].field("name")->as_text(), "Caf\xEF\xBF\xBD \xEF\xBF\xBD");
}

}
}
