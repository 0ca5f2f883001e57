/*
 * Tests how a start/finish gate is read from JSON. read_gate takes an already parsed value or a
 * null pointer, and read_gate_text parses the text itself. A point may be an object with lat and
 * lon or an array of two numbers. A gate may be an object with a and b or an array of two points,
 * and unknown keys are ignored. A refusal carries a readable detail, and only the text path can
 * notice repeated keys.
 */
#include "model/gate_json.h"
#include "model/strict_json.h"

#include <gtest/gtest.h>

TEST(ReadGate, accepts_both_shapes_and_no_gate)
{
    // Each point is latitude then longitude, and every accepted shape below must produce these
    // same four numbers.
    tl::Gate const expected { { 1, 2 }, { 3.5, -4 } };
    char const* accepted[] = {
        R"({"a": {"lat": 1, "lon": 2}, "b": {"lat": 3.5, "lon": -4}})",
        R"({"b": [3.5, -4], "a": [1, 2.0], "note": "ignored"})",
        R"([[1, 2], {"lat": 3.5, "lon": -4, "extra": true}])",
    };
    for (auto text : accepted) {
        auto json = nlohmann::json::parse(text);
        auto gate = tl::read_gate(&json);
        ASSERT_TRUE(gate) << text << ": " << gate.error();
        EXPECT_EQ(*gate, expected) << text;
        EXPECT_EQ(*tl::read_gate_text(text), expected) << text;
    }
    auto null = nlohmann::json(nullptr);
    // A JSON null, a null pointer and the text null all succeed with an empty optional, so "no
    // gate" is not an error.
    EXPECT_EQ(*tl::read_gate(&null), std::nullopt);
    EXPECT_EQ(*tl::read_gate(nullptr), std::nullopt);
    EXPECT_EQ(*tl::read_gate_text("null"), std::nullopt);
}

TEST(ReadGate, refuses_other_shapes_with_a_detail)
{
    struct Case {
        char const* text;
        char const* detail;
    };
    // Each detail names what was found and the shape expected at that level, so three points and a
    // point of three numbers give different texts.
    Case const cases[] = {
        { R"([[1, 2]])", "invalid length 1, expected an array of two points" },
        { R"([[1, 2], [3, 4], [5, 6]])", "invalid length 3, expected an array of two points" },
        { R"({"a": [1, 2]})", "missing field `b`" },
        { R"({"a": {"lat": 1}, "b": [3, 4]})", "missing field `lon`" },
        { R"({"a": [1, 2, 3], "b": [3, 4]})", "invalid length 3, expected an array of two numbers" },
        { R"({"a": ["1", 2], "b": [3, 4]})", "invalid type: string \"1\", expected f64" },
        { R"({"a": [1, 2], "b": {"lat": null, "lon": 4}})", "invalid type: null, expected f64" },
        { R"(true)",
            "invalid type: boolean `true`, expected a gate: an object with `a` and `b`, or an array of two points" },
        { R"([7, [3, 4]])",
            "invalid type: integer `7`, expected a point: an object with `lat` and `lon`, or an array of two numbers" },
    };
    for (auto const& c : cases) {
        auto json = nlohmann::json::parse(c.text);
        auto gate = tl::read_gate(&json);
        ASSERT_FALSE(gate) << c.text;
        EXPECT_EQ(gate.error(), c.detail) << c.text;
    }
}

TEST(ReadGate, sees_repeated_keys_only_in_the_text)
{
    char const* repeated[] = {
        R"({"a": [1, 2], "b": [3, 4], "a": [5, 6]})",
        R"({"a": {"lat": 1, "lat": 1, "lon": 2}, "b": [3, 4]})",
    };
    for (auto text : repeated) {
        // Parsed first, the repeat is gone: the last value stands.
        auto json = nlohmann::json::parse(text);
        EXPECT_TRUE(tl::read_gate(&json)) << text;
        // read_gate_text checks keys while parsing, so it refuses the repeat and names the key.
        auto gate = tl::read_gate_text(text);
        ASSERT_FALSE(gate) << text;
        EXPECT_TRUE(gate.error().starts_with("duplicate field `")) << gate.error();
    }
    // Repeats are judged per object: the same key in sibling or nested objects is allowed, while a
    // repeat inside any one object fails at any depth, as malformed text does.
    auto nested = tl::parse_json_refusing_repeats(R"({"x": [{"k": 1}, {"k": 2}], "y": {"k": {"k": 3}}})");
    ASSERT_TRUE(nested);
    EXPECT_EQ((*nested)["y"]["k"]["k"], 3);
    EXPECT_FALSE(tl::parse_json_refusing_repeats(R"({"x": 1)"));
    EXPECT_EQ(tl::parse_json_refusing_repeats(R"({"y": {"x": 1, "x": 2}})").error(), "duplicate field `x`");
}
