/*
 * Checks the UTF-8 helpers: decoding with next, encoding with append, and the isValid and storable
 * checks. decodeAll calls next until the input is used up. The table shows that each bad byte
 * yields one kInvalid and decoding picks up again at the following byte. Overlong, surrogate and
 * out-of-range sequences therefore give one X per byte.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace terrabo {
namespace {

// The loop ends only because next advances i by at least one byte, even on invalid input.
std::vector<char32_t> decodeAll(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();)
        out.push_back(utf8::next(s, i));
    return out;
}

constexpr char32_t X = utf8::kInvalid;

TEST(Utf8, DecodesAndResynchronisesAfterBadBytes) {
    const struct {
        const char* in;
        std::vector<char32_t> out;
    } cases[] = {
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x8C\x8D", {0x1F30D}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"\xC3", {X}}, // cut short
        {"\x80"
         "a",
         {X, 'a'}},          // stray continuation
        {"\xC3(", {X, '('}}, // the next character survives
        {"\xE2\x82(", {X, '('}},
        {"\xC0\xAF", {X, X}},               // overlong two bytes
        {"\xE0\x80\xAF", {X, X, X}},        // overlong three bytes
        {"\xED\xA0\x80", {X, X, X}},        // surrogate
        {"\xF4\x90\x80\x80", {X, X, X, X}}, // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", {X, X, X, X, X}},
        {"\xFF", {X}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.in)));
        EXPECT_EQ(decodeAll(c.in), c.out);
        // isValid must agree with the decoder: a string is valid exactly when no X was decoded.
        EXPECT_EQ(utf8::isValid(c.in), std::find(c.out.begin(), c.out.end(), X) == c.out.end());
    }
}

// The values pair up around each change in encoded length: 0x7F and 0x80 (one to two bytes), 0x7FF
// and 0x800 (two to three), 0xFFFF and 0x10000 (three to four). 0xD7FF and 0xE000 sit on either
// side of the surrogates. Requiring i == size shows that next consumed exactly what append wrote.
TEST(Utf8, AppendRoundTripsEveryLengthBoundary) {
    for (const char32_t cp :
         {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string s;
        utf8::append(s, cp);
        std::size_t i = 0;
        // The code point is cast so the failure message prints it as a hex number.
        const auto code = static_cast<unsigned long>(cp);
        EXPECT_EQ(utf8::next(s, i), cp) << std::hex << code;
        EXPECT_EQ(i, s.size()) << std::hex << code;
    }
}

// Tab and newline are kept. A control character such as U+0001, a broken sequence, and U+FFFF are
// each replaced by U+FFFD (EF BF BD), and the byte after a broken lead byte is kept.
TEST(Utf8, StorableReplacesWhatXmlCannotHold) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Z\xC3\xBCrich\tok\n", "Z\xC3\xBCrich\tok\n"},
        {"a\x01"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"a\xC3(", "a\xEF\xBF\xBD("},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBD"}, // U+FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8::storable(c.in), c.out) << c.in;
}

} // namespace
} // namespace terrabo
