/*
 * Unit tests for the JSON value type. They check how dumpJson prints each kind of value on one
 * line and how assigning an existing key keeps that key's position. They also check that parseJson
 * accepts its own output, rejects malformed or deeply nested text, and that equality looks at
 * types but not key order. Each table test runs every case with EXPECT, so one failing case does
 * not hide the others.
 */
#include "automation/core/Json.h"
#include "Printers.h"
#include "automation/core/StateQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace terrabo::automation {
namespace {

// A float prints with nine significant digits, so 0.8f shows as 0.800000012, while a double prints
// its shortest form, such as 0.1. The whole float 1e15f keeps every digit (999999986991104), but
// 1.00000005e15f and the double 1e15 switch to exponent form. -0.0f prints as 0, and NaN and
// infinity print as null.
TEST(Json, PrintsOneLine) {
    struct Case {
        Json value;
        const char* text;
    };
    const Case cases[] = {
        {Json(), "null"},
        {Json(true), "true"},
        {Json(0), "0"},
        {Json(320), "320"},
        {Json(-5), "-5"},
        {Json(-0.0f), "0"},
        {Json(5.0f), "5"},
        {Json(0.8f), "0.800000012"},
        {Json(static_cast<float>(1 / 60.0)), "0.0166666675"},
        {Json(-48.801375f), "-48.8013763"},
        {Json(-48.801375), "-48.801375"},
        {Json(0.0001f), "9.99999975e-05"},
        {Json(1000000064.0f), "1000000064"}, // whole floats print every digit
        {Json(1e15f), "999999986991104"},
        {Json(1.00000005e15f), "1.00000005e+15"},
        {Json(1e15), "1e+15"},
        {Json(0.1), "0.1"},
        {Json(1 / 3.0), "0.3333333333333333"},
        {Json(std::nan("")), "null"},
        {Json(std::numeric_limits<float>::infinity()), "null"},
        {Json("a\"b\\c"), R"("a\"b\\c")"},
        {Json("line\nnext\ttab\x01"), R"("line\u000anext\u0009tab\u0001")"},
        {Json("Zürich 東京"), "\"Zürich 東京\""},
        {Json("bad \xC3 byte \xFF"), "\"bad \xEF\xBF\xBD byte \xEF\xBF\xBD\""},
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        {Json::array({1, Json(2.5f), "x", Json()}), R"([1, 2.5, "x", null])"},
        {Json::object({{"b", 1}, {"a", Json::object({{"c", Json::array({false})}})}}),
         R"({"b": 1, "a": {"c": [false]}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dumpJson(c.value), c.text);
}

// Assigning to an existing key replaces the value where it stands, so x stays before y after it is
// set to 3. push_back on a null value turns it into an array.
TEST(Json, SetReplacesInPlaceAndKeepsOrder) {
    Json object;
    object["x"] = 1;
    object["y"] = 2;
    object["x"] = 3;
    EXPECT_EQ(dumpJson(object), R"({"x": 3, "y": 2})");

    Json nothing;
    nothing.push_back("a");
    EXPECT_EQ(dumpJson(nothing), R"(["a"])");
}

// Each text must parse, and printing it then parsing it again must give an equal value. The
// escaped slash and the surrogate-pair escape decode to plain UTF-8 text.
TEST(Json, ParsesWhatItPrints) {
    const char* texts[] = {
        R"({"frame": 0, "screen": [320, 480], "label": null, "ok": true})",
        R"(["\u00e9\ud83d\ude00", "a\/b", -1.5e-3, 0, {"": []}])",
        "  7  ",
    };
    for (const char* text : texts) {
        std::optional<Json> value = parseJson(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(parseJson(dumpJson(*value)), value) << text;
    }
    // With a duplicate key the later value wins, but the key keeps the place where it first
    // appeared.
    EXPECT_EQ(dumpJson(*parseJson(R"({"b": 1, "a": 2, "b": 3})")), R"({"b": 3, "a": 2})");
    EXPECT_EQ(parseJson(R"("\u00e9\ud83d\ude00")")->get<std::string>(), "é😀");
    EXPECT_DOUBLE_EQ(parseJson("-1.5e-3")->get<double>(), -0.0015);
}

// Leading zeros, bare or trailing dots, plus signs, overflowing exponents, trailing commas, lone
// surrogates, raw tabs inside strings and trailing content all fail, and every failure must also
// fill the error string.
TEST(Json, RejectsWhatIsNotJson) {
    const char* texts[] = {
        "",
        "hello",
        "'x'",
        "01",
        "1.",
        ".5",
        "+1",
        "1e",
        "1e999",
        "NaN",
        "[1,]",
        "[1 2]",
        "{\"a\" 1}",
        "{a: 1}",
        "\"abc",
        "\"\\x\"",
        "\"\\ud800\"",
        "\"\\u12\"",
        "\"tab\there\"",
        "true false",
        "nul",
        "\"bad \xC3 byte\"",
    };
    for (const char* text : texts) {
        std::string error;
        EXPECT_FALSE(parseJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// An unclosed run of 100000 brackets fails, and so does a balanced run of the same depth, while a
// depth of 100 still parses.
TEST(Json, DeepNestingIsAnErrorNotACrash) {
    const std::string deep(100000, '[');
    EXPECT_FALSE(parseJson(deep));
    EXPECT_FALSE(parseJson(deep + std::string(100000, ']')));
    EXPECT_TRUE(parseJson(std::string(100, '[') + std::string(100, ']')));
}

TEST(Json, EqualityIgnoresKeyOrderButNotTypes) {
    // Printed order is insertion order; comparing values in scripts ignores it.
    EXPECT_TRUE(
        jsonMatches(Json::object({{"a", 1}, {"b", 2}}), Json::object({{"b", 2}, {"a", 1}})));
    // An unsigned 1 equals the parsed 1, so the C++ type the number came from does not affect
    // equality.
    EXPECT_EQ(*parseJson("[1, 2.5]"), Json::array({1u, 2.5}));
    // Booleans, null and numbers never equal one another, and arrays must also match in length.
    EXPECT_NE(Json(1), Json(true));
    EXPECT_NE(Json(), Json(0));
    EXPECT_NE(Json::array({1}), Json::array({1, 1}));
}

} // namespace
} // namespace terrabo::automation
