/*
 * Checks the passes that complete FIT rows after decoding. These passes double cadence and derive
 * steps for foot sports, name the activity's sport, fill heart rate from HR messages, give pool
 * swims a distance, number laps and sum session totals. Each test builds a FitMessage list with
 * the Messages helper and prepares FitRow values that carry only a timestamp. It then runs one
 * pass and checks which fields that pass filled or left alone. Rows often come out of time order
 * or without a timestamp, to pin down those cases.
 */
#include "parse/fit/fit_activity.h"
#include "parse/fit/fit_rows.h"

#include <gtest/gtest.h>

#include <deque>

namespace tl::fit {
namespace {

// Base Unix time for these tests; every message and row time is an offset from it in seconds.
constexpr int64_t T = 1'000'000'000;

// Shorthands for the three kinds of field value the passes read: a timestamp, a number and text.
FitValue ts(int64_t unix) { return FitValue::timestamp(unix); }
FitValue num(double x) { return FitValue::floating(x); }
FitValue txt(char const* s) { return FitValue::string(s); }

// Collects messages in file order; the passes take them as one span through all().
class Messages {
public:
    // The fields are stored before the message is made, so the message refers to the stored copy
    // and not to the argument being moved from.
    Messages& add(uint16_t global, std::vector<FitField> fields)
    {
        m_fields.push_back(std::move(fields));
        m_messages.push_back({ global, {}, m_fields.back() });
        return *this;
    }
    // Copies the items into the arena, so the array value lives as long as this Messages object
    // and not just as long as the temporary vector.
    FitValue array(std::vector<FitValue> items)
    {
        return FitValue::array(m_arena.copy(std::span<FitValue const>(items)));
    }
    std::span<FitMessage const> all() const { return m_messages; }

private:
    // A deque keeps each stored field vector at a fixed address when more are pushed, so messages
    // added earlier still refer to live fields.
    std::deque<std::vector<FitField>> m_fields;
    std::vector<FitMessage> m_messages;
    FitArena m_arena;
};

// A row with nothing but a timestamp, used to place it against session, length, lap and HR times.
FitRow row_at(int64_t t)
{
    FitRow row;
    row.timestamp = t;
    return row;
}

// Session one (T to T+100) is running and session two (T+200 to T+300) has sport 2, which the
// profile test names cycling. Row 0 falls in the first session, so its 85 doubles to 170; row 1
// falls in the second, keeps 85 and gains no steps. Steps come from total_cycles times two, so
// 1000 gives 2000, unless the row already has a step count.
TEST(FitActivity, foot_sport_sessions_double_cadence_and_steps)
{
    Messages m;
    m.add(MESG_SESSION, { { "start_time", {}, ts(T) }, { "timestamp", {}, ts(T + 100) }, { "sport", {}, txt("running") } });
    m.add(MESG_SESSION, { { "start_time", {}, ts(T + 200) }, { "timestamp", {}, ts(T + 300) }, { "sport", {}, num(2) } });
    std::vector<FitRow> rows = { row_at(T + 50), row_at(T + 250), row_at(T + 150), FitRow {} };
    rows[2].foot_sport = true; // between sessions: the `sport` message's flag decides
    // This row has no timestamp, so no session can claim it, and its own flag decides as well.
    rows[3].foot_sport = true;
    for (auto& r : rows) {
        r.cadence = 85;
        r.total_cycles = 1000;
    }
    rows[0].steps = 7; // a recorded step count stays
    apply_foot_sport(rows, m.all());
    EXPECT_EQ(rows[0].cadence, 170);
    EXPECT_EQ(rows[0].steps, 7);
    EXPECT_EQ(rows[1].cadence, 85);
    EXPECT_FALSE(rows[1].steps);
    EXPECT_EQ(rows[2].cadence, 170);
    EXPECT_EQ(rows[2].steps, 2000);
    EXPECT_EQ(rows[3].steps, 2000);
}

// Sessions in file order are cycling T+100..T+400, running T..T+500 and cycling T+50..T+60, and
// the first containing session in file order decides. T+55 lies in both the running and the short
// cycling session, and running comes first, so it gets 160. T+200 lies in the first cycling
// session and keeps 80. T+600 lies in no session and keeps its unset flag.
TEST(FitActivity, overlapping_sessions_the_first_in_file_order_decides)
{
    Messages m;
    m.add(MESG_SESSION, { { "start_time", {}, ts(T + 100) }, { "timestamp", {}, ts(T + 400) }, { "sport", {}, txt("cycling") } });
    m.add(MESG_SESSION, { { "start_time", {}, ts(T) }, { "timestamp", {}, ts(T + 500) }, { "sport", {}, txt("running") } });
    m.add(MESG_SESSION, { { "start_time", {}, ts(T + 50) }, { "timestamp", {}, ts(T + 60) }, { "sport", {}, txt("cycling") } });
    // Rows out of time order: the answer must not depend on the order they come in.
    std::vector<FitRow> rows = { row_at(T + 450), row_at(T + 55), row_at(T + 200), row_at(T + 20), row_at(T + 600) };
    for (auto& r : rows)
        r.cadence = 80;
    apply_foot_sport(rows, m.all());
    // Expected cadence per row, in the order the rows were given; foot-sport rows double 80 to
    // 160.
    double expected[] = { 160, 160, 80, 160, 80 };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].cadence, expected[i]) << i;
}

// build_rows turns each record message into a row and takes the foot-sport flag from the nearest
// sport message. Sport 11 is walking in the profile, so the first two rows are foot sport, and the
// cycling text clears the flag for the third.
TEST(FitActivity, sport_messages_set_the_flag_of_the_records_after_them)
{
    Messages m;
    m.add(MESG_RECORD, {});
    m.add(MESG_SPORT, { { "sport", {}, num(11) } });
    m.add(MESG_RECORD, {});
    m.add(MESG_SPORT, { { "sport", {}, txt("cycling") } });
    m.add(MESG_RECORD, {});
    auto rows = build_rows(m.all());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].foot_sport); // before the first `sport` message: its flag
    EXPECT_TRUE(rows[1].foot_sport);
    EXPECT_FALSE(rows[2].foot_sport);
}

// When the session sports differ the answer is multisport, and when they are equal it is that
// name. A numeric sport that was not decoded to text gives no name at all, even next to a
// transition. An empty name is returned as it is.
TEST(FitActivity, sport_names_and_multisport)
{
    struct Case {
        std::vector<FitValue> sports;
        std::optional<std::string> expected;
    } cases[] = {
        { { txt("running"), txt("transition"), txt("cycling") }, "multisport" },
        { { txt("running"), txt("running") }, "running" },
        { { num(1), txt("transition") }, std::nullopt },
        { { txt("") }, "" },
    };
    for (auto const& c : cases) {
        Messages m;
        for (auto const& s : c.sports)
            m.add(MESG_SESSION, { { "sport", {}, s } });
        EXPECT_EQ(activity_sport(m.all()), c.expected);
    }
}

// The second message anchors event time 10.0 to Unix time T, so the array times 11.0 and 12.5 fall
// at T+1 and T+2.5. A row takes the reading at or before it, so T+1 gets 130 rather than the 120
// at T. This holds only while the gap stays short: 4.5 s still fills a row and 5.5 s does not. Row
// T-5 comes before every reading, and row T+2 keeps its own 77.
TEST(FitActivity, heart_rate_messages_fill_records_without_their_own)
{
    Messages m;
    m.add(MESG_HR, { { "event_timestamp", {}, num(9.0) }, { "filtered_bpm", {}, num(99) } }); // no anchor yet: dropped
    m.add(MESG_HR, { { "timestamp", {}, ts(T) }, { "event_timestamp", {}, num(10.0) }, { "filtered_bpm", {}, num(120) } });
    // Array fields pair each event time with the bpm at the same index.
    m.add(MESG_HR, { { "event_timestamp", {}, m.array({ num(11.0), num(12.5) }) }, { "filtered_bpm", {}, m.array({ num(130), num(140) }) } });
    std::vector<FitRow> rows = { row_at(T - 5), row_at(T + 1), row_at(T + 7), row_at(T + 8), row_at(T + 2) };
    rows[4].heart_rate = 77;
    apply_heart_rate_messages(rows, m.all());
    EXPECT_FALSE(rows[0].heart_rate);
    EXPECT_EQ(rows[1].heart_rate, 130);
    EXPECT_EQ(rows[2].heart_rate, 140); // 4.5 s after the reading at T + 2.5
    EXPECT_FALSE(rows[3].heart_rate);   // 5.5 s
    EXPECT_EQ(rows[4].heart_rate, 77);
}

TEST(FitActivity, packed_event_times_continue_across_the_counter_wrap)
{
    // 12-bit values 4090 and 5 (then 1029): 4090/1024 s, then past the wrap.
    auto pack = [](uint16_t a, uint16_t b) {
        // Packs two 12-bit values into three bytes. The first byte holds the low eight bits of a,
        // the second holds a's top four bits under b's low four, and the third holds b's top
        // eight.
        return std::vector<double> { double(a & 0xFF), double((a >> 8) | ((b & 0x0F) << 4)), double(b >> 4) };
    };
    Messages m;
    // Turns the packed bytes into an array of unsigned values, the form in which the decoder gives
    // byte arrays.
    auto bytes = [&](std::vector<double> v) {
        std::vector<FitValue> items;
        for (double x : v)
            items.push_back(FitValue::unsigned_integer(uint64_t(x)));
        return m.array(items);
    };
    m.add(MESG_HR, { { "timestamp", {}, ts(T) }, { "event_timestamp_12", {}, bytes(pack(4090, 5)) }, { "filtered_bpm", {}, m.array({ num(100), num(101) }) } });
    // This message has no timestamp of its own, so its event time 1029 is read against the counter
    // carried over from the previous message.
    m.add(MESG_HR, { { "event_timestamp_12", {}, bytes(pack(1029, 1029)) }, { "filtered_bpm", {}, num(102) } });
    std::vector<FitRow> rows = { row_at(T), row_at(T + 1), row_at(T + 2) };
    apply_heart_rate_messages(rows, m.all());
    // Anchor T - 4090/1024; 5 continues to 4101 (T + 0.01 s), had it jumped
    // back the row at T + 1 would keep 100. 1029 then means 5125 (T + 1.01 s).
    EXPECT_EQ(rows[0].heart_rate, 100);
    EXPECT_EQ(rows[1].heart_rate, 101);
    EXPECT_EQ(rows[2].heart_rate, 102);
}

// The text n/a is not a length, so the 25 m pool of the second session applies. Four active 30 s
// lengths from T are 25 m each, and an idle one follows. Row T+45 is halfway through the second
// length, so 25 + 12.5 = 37.5. Row T+150 ends the fourth active length at 100, and the idle length
// adds nothing. A row without a timestamp gets no distance.
TEST(FitActivity, pool_lengths_give_distance_to_records_without_one)
{
    Messages m;
    m.add(MESG_SESSION, { { "pool_length", {}, txt("n/a") } });
    m.add(MESG_SESSION, { { "pool_length", {}, num(25) } });
    for (int i = 0; i < 4; ++i)
        m.add(MESG_LENGTH, { { "start_time", {}, ts(T + 30 * i) }, { "timestamp", {}, ts(T + 30 * i + 30) }, { "length_type", {}, txt("active") } });
    m.add(MESG_LENGTH, { { "start_time", {}, ts(T + 120) }, { "timestamp", {}, ts(T + 150) }, { "length_type", {}, txt("idle") } });
    std::vector<FitRow> rows = { row_at(T + 45), row_at(T + 150), FitRow {} };
    apply_pool_distance(rows, m.all());
    EXPECT_EQ(rows[0].distance, 37.5);
    EXPECT_EQ(rows[1].distance, 100);
    EXPECT_FALSE(rows[2].distance);

    // Without a pool length: average speed × elapsed time.
    Messages open;
    // With no pool length, the length's 1.5 m/s over 20 s gives 30 m at its end time.
    open.add(MESG_LENGTH, { { "start_time", {}, ts(T) }, { "timestamp", {}, ts(T + 20) }, { "avg_speed", {}, num(1.5) }, { "total_elapsed_time", {}, num(20) } });
    std::vector<FitRow> one = { row_at(T + 20) };
    apply_pool_distance(one, open.all());
    EXPECT_EQ(one[0].distance, 30);
}

// Laps are ordered by start time whatever the file order: T (1000 m), T+100 (0 m), T+200 (800 m).
// Non-empty laps are numbered from 1 and the 0 m lap takes no number. So rows before the first lap
// and rows inside the empty lap get 0, and T+200 becomes lap 2. A row without a timestamp gets no
// lap.
TEST(FitActivity, laps_number_the_samples_and_skip_empty_laps)
{
    auto lap = [](Messages& m, int64_t start, std::optional<double> distance) {
        std::vector<FitField> fields { { "start_time", {}, ts(start) } };
        if (distance)
            fields.push_back({ "total_distance", {}, num(*distance) });
        m.add(MESG_LAP, fields);
    };
    Messages m;
    lap(m, T + 200, 800);
    lap(m, T, 1000);
    lap(m, T + 100, 0);
    std::vector<FitRow> rows = { row_at(T - 1), row_at(T + 50), row_at(T + 150), row_at(T + 250), FitRow {} };
    apply_lap_indexes(rows, m.all());
    EXPECT_EQ(rows[0].lap_index, 0u);
    EXPECT_EQ(rows[1].lap_index, 1u);
    EXPECT_EQ(rows[2].lap_index, 0u);
    EXPECT_EQ(rows[3].lap_index, 2u);
    EXPECT_FALSE(rows[4].lap_index);

    Messages no_distance;
    lap(no_distance, T, 0);
    lap(no_distance, T + 100, std::nullopt);
    std::vector<FitRow> more = { row_at(T + 150) };
    apply_lap_indexes(more, no_distance.all());
    EXPECT_EQ(more[0].lap_index, 2u); // no lap has a distance, so none is empty
}

// Calories and steps are summed over all sessions, and each is left out as soon as one session
// lacks it. Running strides count as two steps each, so 4000 gives 8000 and total_cycles is not
// used. Hiking (17) cycles also double, so 50 gives 100. A cycling session leaves steps out.
// Negative zero calories compare equal to 0.
TEST(FitActivity, totals_sum_every_session_or_are_left_out)
{
    struct Case {
        char const* what;
        std::vector<std::vector<FitField>> sessions;
        std::optional<double> calories;
        std::optional<double> steps;
    } cases[] = {
        { "two sessions", { { { "total_calories", {}, num(300) } }, { { "total_calories", {}, num(250) } } }, 550, std::nullopt },
        { "one without calories", { { { "total_calories", {}, num(300) } }, {} }, std::nullopt, std::nullopt },
        { "foot sport strides", { { { "sport", {}, txt("running") }, { "total_calories", {}, num(10) }, { "total_strides", {}, num(4000) }, { "total_cycles", {}, num(1) } } }, 10, 8000 },
        { "hiking cycles", { { { "sport", {}, num(17) }, { "total_calories", {}, num(-0.0) }, { "total_cycles", {}, num(50) } } }, 0, 100 },
        { "a cycling session", { { { "sport", {}, txt("running") }, { "total_strides", {}, num(4000) } }, { { "sport", {}, txt("cycling") }, { "total_cycles", {}, num(9) } } }, std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        Messages m;
        for (auto const& s : c.sessions)
            m.add(MESG_SESSION, s);
        auto totals = activity_totals(m.all());
        EXPECT_EQ(totals.get("calories"), c.calories) << c.what;
        EXPECT_EQ(totals.get("steps"), c.steps) << c.what;
    }
    // With no sessions there is nothing to sum, so the totals are empty rather than zero.
    EXPECT_TRUE(activity_totals({}).empty());
}

}
}
