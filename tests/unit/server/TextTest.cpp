/*
 * Checks the server's text helpers one table at a time: folding names to bare lower-case keys,
 * looser keys that spell out abbreviations, spotting airports, typo distance, strict percent
 * decoding, an encoder that never leaves a capital N, reading a request target, and HTML escaping.
 * Each row runs under SCOPED_TRACE or streams its input into the failure message, so a failing
 * case names itself.
 */
#include "base/Utf8.h"
#include "server/FeatureNames.h"
#include "server/HtmlText.h"
#include "server/PercentCoding.h"
#include "server/TextFold.h"
#include "server/Typos.h"

#include <gtest/gtest.h>

namespace terrabo::server {
namespace {

// Folding lower-cases, removes accents and combining marks, and spells letters such as ß, Æ and Þ
// out in Latin letters. It drops spaces, hyphens, apostrophes and dots. Cyrillic, Greek and
// Chinese keep their own script and are only lower-cased.
TEST(FoldText, FoldsCaseAccentsLigaturesAndSpacing) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Paris", "paris"},
        {"São Paulo", "saopaulo"},
        {"Tromsø", "tromso"},
        {"Ærøskøbing", "aeroskobing"},
        {"Straße", "strasse"},
        {"Łódź", "lodz"},
        {"Œuvre", "oeuvre"},
        {"Þingvellir", "thingvellir"},
        {"Đà Nẵng", "danang"},
        {"Bucureşti", "bucuresti"}, // s with cedilla
        {"București", "bucuresti"}, // s with comma below
        {"Xi\u2019an", "xian"},     // curly apostrophe
        {"Saint-Étienne", "saintetienne"},
        {"St. John's", "stjohns"},
        {"Sana\u02BFa\u02BE", "sanaa"}, // modifier letters
        {"Zu\u0308rich", "zurich"},     // combining diaeresis
        {"New\u00A0York", "newyork"},   // no-break space
        {"МОСКВА", "москва"},
        {"Королёв", "королев"},
        {"ΑΘΉΝΑ", "αθηνα"},
        {"北京", "北京"},
        {"Route 66", "route66"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto folded = foldText(c.in);
        // foldText gives an empty result when it fails, so this check has to pass before the
        // dereference below.
        ASSERT_TRUE(folded);
        EXPECT_EQ(*folded, c.out);
    }
}

TEST(FoldText, RejectsInvalidUtf8) {
    // Every malformed byte string must be refused by both the folder and the validator, so the two
    // agree on what counts as UTF-8.
    for (const char* bad : {"\xC3", "\x80", "a\xC3\x28", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                            "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bad)));
        EXPECT_FALSE(foldText(bad));
        EXPECT_FALSE(utf8::isValid(bad));
    }
    EXPECT_TRUE(utf8::isValid("\xF0\x9F\x8C\x8D")); // globe emoji, four bytes
}

// Besides folding, the key writes out St, Ste, Ft, Mt and Pt in full and drops joining words such
// as en, sous, ss, de, la and da. A joining word that comes first stays, as in La Paz and Le
// Havre. In this data Sta becomes san.
TEST(LooseKey, WritesOutAbbreviationsAndLeavesOutJoiningWords) {
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"Saint-Germain-en-Laye", "saintgermainlaye"},
        {"St Germain Laye", "saintgermainlaye"},
        {"Sault Ste. Marie", "saultsaintmarie"},
        {"Sault Saint Marie", "saultsaintmarie"},
        {"Fontenay-sous-Bois", "fontenaybois"},
        {"Fontenay ss Bois", "fontenaybois"},
        {"Jerez de la Frontera", "jerezfrontera"},
        {"Sta Cruz de Tenerife", "sancruztenerife"},
        {"Ft. Worth", "fortworth"},
        {"Mt Isa", "mountisa"},
        {"Pt Elizabeth", "portelizabeth"},
        {"Leonardo da Vinci–Fiumicino", "leonardovincifiumicino"},
        {"La Paz", "lapaz"}, // a first word stays
        {"Le Havre", "lehavre"},
        {"Paris", "paris"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looseKey(c.text), c.key) << c.text;
}

// Only whole generic words count. Fairbanks and Airdrie begin with air, and Base or Air alone are
// not enough.
TEST(NamesAirport, ByItsGenericWords) {
    for (const char* text :
         {"Frankfurt Airport", "Ramstein Air Base", "Wheeler Army Airfield",
          "Edwards Air Force Base", "Aeropuerto de Barajas", "JFK airport", "Nellis AFB"})
        EXPECT_TRUE(namesAirport(text)) << text;
    for (const char* text : {"Frankfurt", "Base Camp", "Air", "Fairbanks", "Airdrie"})
        EXPECT_FALSE(namesAirport(text)) << text;
}

// The third argument is a bound of 2. Names spelled by ear score 0, and one swapped or changed
// letter scores 1. The paris/london pair is past the bound and comes back as 3.
TEST(TypoDistance, SpellingByEarCostsNothing) {
    const struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"philladelphia", "philadelphia", 0},
        {"filadelfia", "philadelphia", 0},
        {"karakas", "caracas", 0},
        {"kentuky", "kentucky", 0},
        {"helsinky", "helsinki", 0},
        {"muncih", "munich", 1},
        {"chciago", "chicago", 1},
        {"jaaan", "japan", 1},
        {"berlin", "berlni", 1},
        {"paris", "london", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typoDistance(c.a, c.b, 2), c.distance) << c.a << " " << c.b;
}

// Plus becomes a space and hex digits may be either case. A percent sign without two hex digits
// after it rejects the whole input rather than being kept as it is.
TEST(PercentDecode, DecodesStrictly) {
    const struct {
        const char* in;
        const char* out; // nullptr: rejected
    } cases[] = {
        {"New%20York", "New York"},
        {"New+York", "New York"},
        {"S%C3%A3o%20Paulo", "S\xC3\xA3o Paulo"},
        {"12.972,77.595", "12.972,77.595"},
        {"%2b%2B", "++"},
        {"", ""},
        {"100%", nullptr},
        {"%4", nullptr},
        {"%zz", nullptr},
        {"%%41", nullptr},
        {"%G0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto decoded = percentDecode(c.in);
        if (!c.out) {
            EXPECT_FALSE(decoded);
        } else {
            ASSERT_TRUE(decoded);
            EXPECT_EQ(*decoded, c.out);
        }
    }
    // The expected value is built with length 3 because a plain literal would end at the decoded
    // zero byte.
    const auto nul = percentDecode("a%00b");
    ASSERT_TRUE(nul);
    EXPECT_EQ(*nul, std::string("a\0b", 3));
}

// Capital N always becomes %4E, just like spaces, commas and bars. Lower-case letters and - . _ ~
// stay as they are.
TEST(PercentEncodeDetails, NeverLeavesACapitalN) {
    EXPECT_EQ(percentEncodeDetails("New York, NY"), "%4Eew%20York%2C%20%4EY");
    EXPECT_EQ(percentEncodeDetails("São Paulo"), "S%C3%A3o%20Paulo");
    EXPECT_EQ(percentEncodeDetails("a|b"), "a%7Cb");
    EXPECT_EQ(percentEncodeDetails("nN-._~"), "n%4E-._~");
    // Round trip of every byte, and no capital N anywhere in the output.
    std::string all;
    // All 256 byte values in one string, to show that decoding the encoding gives every byte back.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string encoded = percentEncodeDetails(all);
    EXPECT_EQ(encoded.find('N'), std::string::npos);
    EXPECT_EQ(percentDecode(encoded), all);
}

// The value comes back still percent-encoded. A repeated name gives its first value, q= or a bare
// q gives an empty value, and the fragment is cut off. The name must match exactly, and empty
// pairs are skipped.
TEST(RequestTarget, QueryValuesAndPath) {
    const struct {
        const char* target;
        const char* name;
        const char* value; // nullptr: absent
    } cases[] = {
        {"/zentra/decode.php?address=Paris", "address", "Paris"},
        {"/maps?q=New%20York", "q", "New%20York"},
        {"/maps?x=1&q=a&q=b", "q", "a"},
        {"/maps?q=", "q", ""},
        {"/maps?q", "q", ""},
        {"/maps?q=a#frag", "q", "a"},
        {"/maps?qq=a", "q", nullptr},
        {"/maps", "q", nullptr},
        {"/maps?", "q", nullptr},
        {"/maps?a=1&&q=2", "q", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto value = rawQueryValue(c.target, c.name);
        if (!c.value) {
            EXPECT_FALSE(value);
        } else {
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, c.value);
        }
    }
    EXPECT_EQ(targetPath("/maps?q=a"), "/maps");
    EXPECT_EQ(targetPath("/apps#x"), "/apps");
    EXPECT_EQ(targetPath("/apps"), "/apps");
}

TEST(EscapeHtml, EscapesMarkupAndQuotes) {
    EXPECT_EQ(escapeHtml("<script>alert('x')</script> & \"y\""),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;y&quot;");
}

} // namespace
} // namespace terrabo::server
