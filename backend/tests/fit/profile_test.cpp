/*
 * Checks the generated FIT profile tables. It checks that messages, fields and enum values are
 * sorted for the lookups and that each component names a field of its own message. It also checks
 * that some entries come back with the expected names, scale, offset, units and sport values.
 */
#include "parse/fit/fit_profile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tl::fit {
namespace {

// The lookups binary-search the generated tables.
TEST(FitProfile, tables_are_sorted_for_lookup)
{
    auto const& t = profile_tables();
    EXPECT_TRUE(std::is_sorted(t.messages.begin(), t.messages.end(), [](auto const& a, auto const& b) { return a.num < b.num; }));
    for (auto const& m : t.messages) {
        auto fields = fields_of(m);
        EXPECT_TRUE(std::is_sorted(fields.begin(), fields.end(), [](auto const& a, auto const& b) { return a.num < b.num; })) << m.name;
        // A component points at another field by number, so its target must exist in the same
        // message for expansion to find it.
        for (auto const& f : fields)
            for (auto const& c : components_of(f))
                EXPECT_TRUE(find_field(m, c.field)) << m.name << "." << f.name;
    }
    for (auto const& type : t.types) {
        auto values = t.type_values.subspan(type.value_begin, type.value_count);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), [](auto const& a, auto const& b) { return a.value < b.value; })) << type.name;
    }
}

// Altitude is stored as (metres + 500) × 5, the scale and offset the reader test encodes.
TEST(FitProfile, names_scales_and_sport_values)
{
    auto const* record = find_message(20);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "record");
    auto const* altitude = find_field(*record, 2);
    ASSERT_TRUE(altitude);
    EXPECT_EQ(altitude->name, "altitude");
    EXPECT_EQ(altitude->scale, 5);
    EXPECT_EQ(altitude->offset, 500);
    EXPECT_EQ(altitude->units, "m");
    EXPECT_EQ(find_field(*find_message(132), 10)->name, "event_timestamp_12");

    // Field 0 of message 12 holds the sport type; type_at resolves its type index to the enum
    // table that names the values.
    auto const& sport = type_at(find_field(*find_message(12), 0)->type);
    EXPECT_EQ(sport.name, "sport");
    std::pair<uint32_t, char const*> values[] = { { 0, "generic" }, { 1, "running" }, { 2, "cycling" }, { 3, "transition" },
        { 11, "walking" }, { 17, "hiking" }, { 18, "multisport" }, { 21, "e_biking" }, { 254, "all" } };
    for (auto [value, name] : values)
        EXPECT_EQ(type_value_name(sport, value), name);
    EXPECT_FALSE(type_value_name(sport, 200));
}

}
}
