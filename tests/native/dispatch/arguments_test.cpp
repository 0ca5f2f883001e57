/*
 * Checks that Arguments reads typed values from a command payload by key and wraps each failure in
 * a message naming the key and the command. One table pairs a reader member with a key of a shared
 * JSON object and the expected text. Helper templates turn each std::expected result into a
 * "=value" or "!error" string, so every case is a single string comparison. Later tests cover the
 * gate reader's wrapped detail, bytes and non-object payloads, and a declared argument table that
 * limits which keys and types may be read.
 */
#include "dispatch/arguments.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tl;

namespace {

// Holds one key for each kind the readers meet. There are strings with escapes, integers at the
// u32 and i64 limits and one past each, fractional and whole-valued floats, null, a boolean, an
// array and an object. Example: "big" is 2^32, one past "max", and "huge" is 2^63, one past the
// largest i64.
Payload const object = nlohmann::json::parse(R"({
    "s": "x", "quoted": "a\"b\\c\n", "n": 5, "neg": -1, "f": 1.5, "whole": 2.0,
    "big": 4294967296, "max": 4294967295, "huge": 9223372036854775808, "min": -9223372036854775808,
    "nul": null, "b": true, "arr": [1, "a"], "obj": {"k": 1}
})");

// Renders a read value as text. The optional<Gate> branch comes before the generic has-value
// branch, so a gate prints only as gate or none and never recurses into Gate. Other optionals
// recurse into their contents, and anything unmatched goes through operator<<.
template<typename T>
std::string text_of(T const& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, nlohmann::json>)
        return value.dump();
    else if constexpr (std::is_same_v<T, std::optional<Gate>>)
        return value ? "gate" : "none";
    else if constexpr (requires { value.has_value(); *value; })
        return value ? text_of(*value) : "none";
    else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

template<typename T>
std::string outcome(std::expected<T, std::string> const& result)
{
    // The "=" and "!" markers keep a successful string that happens to read like an error message
    // distinct from a real failure.
    return result ? "=" + text_of(*result) : "!" + result.error();
}

using Reader = std::function<std::string(Arguments const&, std::string_view)>;

// Takes a member-function pointer as a template argument. This lets readers with different result
// types sit in one Reader array, each rendered through outcome.
template<auto member>
Reader reader()
{
    return [](Arguments const& args, std::string_view key) { return outcome((args.*member)(key)); };
}

std::string const prefix = "!invalid args `";

// Builds the expected failure for the command "probe". For example, failure("n", "d") gives
// "!invalid args `n` for command `probe`: d".
std::string failure(std::string key, std::string detail)
{
    return prefix + key + "` for command `probe`: " + detail;
}

}

TEST(Arguments, reads_each_kind_with_the_json_readers_messages)
{
    auto const string = reader<&Arguments::string>();
    auto const optional_string = reader<&Arguments::optional_string>();
    auto const u32 = reader<&Arguments::u32>();
    auto const i64 = reader<&Arguments::i64_or_null>();
    auto const number = reader<&Arguments::number>();
    auto const optional_number = reader<&Arguments::optional_number>();
    auto const boolean = reader<&Arguments::boolean>();
    auto const value = reader<&Arguments::value>();
    auto const layers = reader<&Arguments::layer_list>();
    auto const gate = reader<&Arguments::gate>();

    struct Case {
        // Holds a reference, which stays valid because the named readers above outlive the cases
        // array.
        Reader const& read;
        std::string key;
        std::string expected;
    } const cases[] = {
        { string, "s", "=x" },
        { string, "absent", failure("absent", "command probe missing required key absent") },
        { string, "nul", failure("nul", "invalid type: null, expected a string") },
        { string, "n", failure("n", "invalid type: integer `5`, expected a string") },
        { string, "arr", failure("arr", "invalid type: sequence, expected a string") },
        { string, "obj", failure("obj", "invalid type: map, expected a string") },
        { optional_string, "s", "=x" },
        { optional_string, "absent", "=none" },
        { optional_string, "nul", "=none" },
        { optional_string, "b", failure("b", "invalid type: boolean `true`, expected a string") },
        { u32, "n", "=5" },
        { u32, "max", "=4294967295" },
        { u32, "neg", failure("neg", "invalid value: integer `-1`, expected u32") },
        { u32, "f", failure("f", "invalid type: floating point `1.5`, expected u32") },
        { u32, "whole", failure("whole", "invalid type: floating point `2.0`, expected u32") },
        { u32, "big", failure("big", "invalid value: integer `4294967296`, expected u32") },
        { u32, "s", failure("s", "invalid type: string \"x\", expected u32") },
        { u32, "nul", failure("nul", "invalid type: null, expected u32") },
        { u32, "absent", failure("absent", "command probe missing required key absent") },
        { i64, "neg", "=-1" },
        { i64, "min", "=-9223372036854775808" },
        { i64, "nul", "=none" },
        { i64, "absent", "=none" },
        { i64, "huge", failure("huge", "invalid value: integer `9223372036854775808`, expected i64") },
        { i64, "f", failure("f", "invalid type: floating point `1.5`, expected i64") },
        { number, "f", "=1.5" },
        { number, "n", "=5" },
        { number, "neg", "=-1" },
        { number, "s", failure("s", "invalid type: string \"x\", expected f64") },
        { number, "nul", failure("nul", "invalid type: null, expected f64") },
        { optional_number, "nul", "=none" },
        { optional_number, "absent", "=none" },
        { optional_number, "f", "=1.5" },
        { optional_number, "b", failure("b", "invalid type: boolean `true`, expected f64") },
        { boolean, "b", "=true" },
        { boolean, "s", failure("s", "invalid type: string \"x\", expected a boolean") },
        { boolean, "quoted", failure("quoted", "invalid type: string \"a\\\"b\\\\c\\n\", expected a boolean") },
        { boolean, "absent", failure("absent", "command probe missing required key absent") },
        { value, "obj", "={\"k\":1}" },
        { value, "nul", "=null" },
        { value, "absent", failure("absent", "command probe missing required key absent") },
        { layers, "arr", "=[1,\"a\"]" },
        { layers, "obj", failure("obj", "invalid type: map, expected a sequence") },
        { layers, "absent", failure("absent", "command probe missing required key absent") },
        { gate, "absent", "=none" },
        { gate, "nul", "=none" },
    };
    // No declared table is passed, so each case reaches the reader's own type check rather than a
    // table-row refusal.
    Arguments const args("probe", object);
    for (auto const& c : cases)
        EXPECT_EQ(c.read(args, c.key), c.expected) << c.key;
}

TEST(Arguments, wraps_the_gate_readers_detail)
{
    Payload const payload = nlohmann::json { { "gate", "line" } };
    // A plain string is refused as a gate. The detail is not fixed here, so the test checks only
    // the prefix and that something follows it.
    auto gate = Arguments("parse_telemetry", payload).gate("gate");
    ASSERT_FALSE(gate);
    EXPECT_TRUE(gate.error().starts_with("invalid args `gate` for command `parse_telemetry`: ")) << gate.error();
    EXPECT_GT(gate.error().size(), std::string("invalid args `gate` for command `parse_telemetry`: ").size());
}

TEST(Arguments, refuses_keys_of_a_bytes_payload_and_reads_no_keys_from_a_non_object)
{
    // With a bytes payload, the optional reader fails exactly like the required one instead of
    // answering none.
    Payload const raw = RawBodyRequest { "bytes", {} };
    std::string const expected = "invalid args `on` for command `set_quit_guard`: command set_quit_guard expected a value for key on but the IPC call used a bytes payload";
    EXPECT_EQ(Arguments("set_quit_guard", raw).boolean("on").error(), expected);
    EXPECT_EQ(Arguments("set_quit_guard", raw).optional_string("on").error(), expected);

    // An array has no keys, so a required key reads as missing rather than as a type error.
    Payload const array = nlohmann::json::array({ true });
    EXPECT_EQ(Arguments("set_quit_guard", array).boolean("on").error(),
        "invalid args `on` for command `set_quit_guard`: command set_quit_guard missing required key on");
}

TEST(Arguments, refuses_a_key_its_table_row_does_not_declare_with_that_type)
{
    Payload payload = nlohmann::json { { "path", "/a" }, { "on", true } };
    // The row declares only path, as String. Reading on as boolean fails even though the payload
    // holds true, and reading path through optional_string also fails: the reader's kind must
    // match the row. Neither message carries the "invalid args" prefix.
    ArgDef const declared[] { { "path", ArgType::String } };
    Arguments args("file_exists", payload, declared);
    EXPECT_EQ(args.string("path").value(), "/a");
    EXPECT_EQ(args.boolean("on").error(), "command `file_exists` reads `on` as boolean, which its table row does not declare");
    EXPECT_EQ(args.optional_string("path").error(), "command `file_exists` reads `path` as string, which its table row does not declare");
}
