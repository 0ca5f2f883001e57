/*
 * Checks that SortedValues iterates in byte order, so upper case sorts first, and that setting an
 * existing key replaces its value.
 */
#include "model/track.h"

#include <gtest/gtest.h>

TEST(SortedValues, keeps_keys_in_byte_order_and_overwrites)
{
    tl::SortedValues values;
    values.set("_b", 2);
    values.set("_a", 1);
    values.set("_B", 3);
    values.set("_a", 4);
    std::vector<std::string> keys;
    for (auto const& [key, value] : values)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "_B", "_a", "_b" }));
    EXPECT_EQ(values.get("_a"), 4);
    EXPECT_FALSE(values.get("_c"));
}
