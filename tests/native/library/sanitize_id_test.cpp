#include "library/sanitize_id.h"

#include <gtest/gtest.h>

using namespace tl;

TEST(SanitizeId, keeps_letters_and_digits_of_every_script_and_replaces_the_rest_one_for_one)
{
    struct Case {
        std::string id;
        std::string stem;
    } const cases[] = {
        { "a/b:c d", "a_b_c_d" },
        { "lib.g_abc_1", "lib.g_abc_1" },
        { "Z\xC3\xBCrich-\xC3\xA9t\xC3\xA9.2024", "Z\xC3\xBCrich-\xC3\xA9t\xC3\xA9.2024" },
        { "\xD9\xA3\xE2\x85\xA7\xC2\xBD", "\xD9\xA3\xE2\x85\xA7\xC2\xBD" }, // Arabic-Indic three, Roman eight, one half
        { "x\xF0\x9F\x9A\xB4y", "x_y" },                                 // a pictograph is one character
        { "\xE0\xA4\x95\xE0\xA4\xBE", "\xE0\xA4\x95\xE0\xA4\xBE" },       // the vowel sign is Alphabetic
        { "e\xCC\x81", "e_" },                                           // a combining accent is not
        { "..\\x", ".._x" },
        { std::string("a\0b", 3), "a_b" },
        { "ok\xFF", "ok_" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(sanitize_id(c.id), c.stem) << c.id;
}
