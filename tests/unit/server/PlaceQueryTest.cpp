/*
 * Runs findPlace against a small fixed gazetteer and checks which place wins for each query. The
 * rules covered are: exact names by population; folded case, accents and spacing; alternate names;
 * country and region qualifiers with or without a comma; generic words like Lake or Mt; capital
 * codes; airports; and typo correction as a last resort. It also covers parseCoordinates,
 * coordinate queries, and texts rejected for bad bytes or length. A table-driven helper compares
 * the name, plus the country and region when given, for each case.
 */
#include "SmallGazetteer.h"

#include "server/PlaceQuery.h"

#include <gtest/gtest.h>

namespace terrabo::server {
namespace {

// One expectation per case. A null name means findPlace must find nothing. An empty country or
// region means that field is not checked.
struct Case {
    const char* query;
    const char* name; // nullptr: not found
    const char* country = "";
    const char* region = "";
};

class PlaceQueryTest : public ::testing::Test {
  protected:
    // The gazetteer is built once for the whole suite and reached by every test through the static
    // pointer. It is freed after the last test.
    static void SetUpTestSuite() { gazetteer = new Gazetteer(testing::smallGazetteer()); }
    static void TearDownTestSuite() { delete gazetteer; }

    static void expectCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.query);
            const auto found = findPlace(*gazetteer, c.query);
            if (!c.name) {
                // The streamed message is built only when the expectation fails, that is, when
                // found holds a place, so found->name is read only then.
                EXPECT_FALSE(found) << "found " << found->name;
                continue;
            }
            // ASSERT returns from this helper, so a missing place ends the remaining cases of that
            // list instead of reading an empty result.
            ASSERT_TRUE(found);
            EXPECT_EQ(found->name, c.name);
            // Country and region are compared only when the case gives them, since many cases pin
            // just the name.
            if (*c.country) {
                EXPECT_EQ(found->country, c.country);
            }
            if (*c.region) {
                EXPECT_EQ(found->region, c.region);
            }
        }
    }

    static Gazetteer* gazetteer;
};
Gazetteer* PlaceQueryTest::gazetteer = nullptr;

// Lutetia and Londres are other names that reach the same cities. A bare Portland picks the one in
// Oregon.
TEST_F(PlaceQueryTest, ExactNamesRankByPopulation) {
    expectCases({
        {"Paris", "Paris", "France"},
        {"London", "London", "United Kingdom", "England"},
        {"Portland", "Portland", "United States", "Oregon"},
        {"Lutetia", "Paris", "France"},
        {"Londres", "London", "United Kingdom"},
    });
}

// Queries fold case, diacritics and letters like ø, æ and ł, and ignore blanks and dots. So
// SaoPaulo and st.gallen match names that contain a space, and St matches Sankt.
TEST_F(PlaceQueryTest, CaseAccentsAndSpacingDoNotMatter) {
    expectCases({
        {"Tromso", "Tromsø"},
        {"TROMSØ", "Tromsø"},
        {"sao paulo", "São Paulo"},
        {"SaoPaulo", "São Paulo"},
        {"  são   paulo ", "São Paulo"},
        {"Zurich", "Zürich"},
        {"zürich", "Zürich"},
        {"Lodz", "Łódź"},
        {"aeroskobing", "Ærøskøbing"},
        {"St Gallen", "Sankt Gallen"},
        {"st.gallen", "Sankt Gallen"},
    });
}

// Dayton carries Venice as an alternate name and is larger, yet plain Venice finds the Italian
// city because a place's own name ranks before any alternate.
TEST_F(PlaceQueryTest, AlternateNamesFindThePlaceButRankBelowOwnNames) {
    expectCases({
        {"Bangalore", "Bengaluru", "India"},
        {"München", "Munich", "Germany"},
        {"Muenchen", "Munich"},
        {"Cracow", "Kraków"},
        // Dayton lists "Venice" among its names and is larger than Venice.
        {"Venice", "Venice", "Italy"},
    });
}

// A qualifier after a comma may be a country, a region, or their codes and abbreviations. An empty
// qualifier is ignored. An unknown qualifier, or a region without the place, finds nothing.
// Venice, Ohio reaches Dayton through its alternate name.
TEST_F(PlaceQueryTest, QualifiersSelectCountryOrRegion) {
    expectCases({
        {"Paris, Texas", "Paris", "United States", "Texas"},
        {"Paris, France", "Paris", "France"},
        {"Paris, TX", "Paris", "United States"},
        {"Paris, USA", "Paris", "United States"},
        {"Paris, US", "Paris", "United States"},
        {"London, Canada", "London", "Canada", "Ontario"},
        {"London, Ontario", "London", "Canada"},
        {"London, UK", "London", "United Kingdom"},
        {"Portland, Oregon", "Portland", "", "Oregon"},
        {"Portland, Maine", "Portland", "", "Maine"},
        {"Portland, ME, USA", "Portland", "", "Maine"},
        {"Paris,texas", "Paris", "United States"},
        {"Paris, ", "Paris", "France"},
        {"Venice, Ohio", "Dayton"},
        {"Paris, Narnia", nullptr},
        {"Paris, Maine", nullptr},
    });
}

// A two- or three-letter code gives its country only when no place bears that exact name. That is
// why Ita finds the town Itá in Paraguay, not Italy.
TEST_F(PlaceQueryTest, CountriesByNameAndCommonAlternatives) {
    expectCases({
        {"France", "France", "France"},
        {"république française", "France"},
        {"Deutschland", "Germany"},
        {"USA", "United States"},
        {"united states of america", "United States"},
        {"UK", "United Kingdom"},
        // Codes give way to places of that name, not to prefixes.
        {"DE", "Germany"},
        {"fra", "France"},
        {"Ita", "Itá", "Paraguay"},
        {"Italia", "Italy"},
    });
    // A country answers with kind Country and a single point, here 46 and 2 for France.
    const auto france = findPlace(*gazetteer, "France");
    ASSERT_TRUE(france);
    EXPECT_EQ(france->kind, FoundPlace::Kind::Country);
    EXPECT_DOUBLE_EQ(france->lat, 46);
    EXPECT_DOUBLE_EQ(france->lon, 2);
}

// A prefix counts only when it ends at a word boundary and nothing matches exactly, and this holds
// with a qualifier too. Three letters are too few to try as a prefix.
TEST_F(PlaceQueryTest, PrefixesOnlyOfWholeWordsAndWhenNothingMatchesExactly) {
    expectCases({
        {"Sankt", "Sankt Gallen"},
        {"Rio de", "Rio de Janeiro"},
        {"Sankt, Switzerland", "Sankt Gallen"},
        // Part of a word is a fragment, not a name: "Nile" is not "Niles".
        {"Lond", nullptr},
        {"Londonde", nullptr},
        {"Portl, Maine", nullptr},
        {"Nile", "Nile"},
        {"Nil", nullptr},
        // Three letters start too many names.
        {"Rio", nullptr},
        // "London" itself matches exactly, so the longer Londonderry is never picked.
        {"london", "London"},
    });
}

// Deserts, rivers and regions compete with towns. Texas alone is the US region, with placeKind
// Region, while Texas, Mexico picks the one in Mexico.
TEST_F(PlaceQueryTest, FeaturesRankWithPlacesByImportance) {
    expectCases({
        {"Sahara", "Sahara"},
        {"Texas", "Texas", "United States"},
        {"Texas, Mexico", "Texas", "Mexico"},
        {"Nile", "Nile"},
        {"Niles", "Niles"},
        {"Paris", "Paris", "France"},
    });
    const auto texas = findPlace(*gazetteer, "Texas");
    ASSERT_TRUE(texas);
    EXPECT_EQ(texas->placeKind, PlaceKind::Region);
}

// Lake, Mt, Mount, River, Sea and their variants match each other and may be dropped or added. A
// query that includes such a word only accepts places of that kind, and a leftover like Red is not
// enough on its own.
TEST_F(PlaceQueryTest, GenericWordsFoldBothWays) {
    expectCases({
        {"Mount Everest", "Mt. Everest"},
        {"Mt Everest", "Mt. Everest"},
        {"mt. everest", "Mt. Everest"},
        {"Everest", "Mt. Everest"},
        {"Everest mountain", "Mt. Everest"},
        {"Lake Titicaca", "Lago Titicaca"},
        {"Titicaca", "Lago Titicaca"},
        {"Lake Baikal", "Lake Baikal"},
        {"Baikal", "Lake Baikal"},
        {"Bering", "Bering Sea"},
        {"Red Sea", "Red Sea"},
        // What is left of "Red Sea" says nothing on its own.
        {"Red", nullptr},
        // A generic word asks for its kind: Paris is no lake.
        {"Lake Paris", nullptr},
        {"Nile River", "Nile"},
    });
}

// Without a comma, trailing words are tried as a qualifier. They must name a country or region
// that holds the place, or nothing is found.
TEST_F(PlaceQueryTest, QualifiersWithoutAComma) {
    expectCases({
        {"Paris France", "Paris", "France"},
        {"Paris Texas", "Paris", "United States"},
        {"Paris TX", "Paris", "United States"},
        {"Portland Maine", "Portland", "", "Maine"},
        {"Portland ME", "Portland", "", "Maine"},
        {"london united kingdom", "London", "United Kingdom"},
        {"London Canada", "London", "Canada"},
        {"Springfield Illinois", "Springfield", "", "Illinois"},
        {"Springfield Massachusetts", "Springfield", "", "Massachusetts"},
        {"Rio de Janeiro Brazil", "Rio de Janeiro", "Brazil"},
        // The trailing words must name a country or region that has the place.
        {"Paris Narnia", nullptr},
        {"Springfield Texas", nullptr},
    });
}

// Only upper-case text is read as a code: three- or four-letter airport codes and two- or
// three-letter country codes. Lower case stays a name, so us finds the French town Us.
TEST_F(PlaceQueryTest, CodesInCapitals) {
    expectCases({
        {"JFK", "John F. Kennedy International Airport", "United States"},
        {"KJFK", "John F. Kennedy International Airport"},
        {"TUR", "Türkiye"},
        {"US", "United States"},
        {"FR", "France"},
        // Lower case stays a name.
        {"us", "Us", "France"},
        {"jfk", nullptr},
    });
    const auto jfk = findPlace(*gazetteer, "JFK");
    ASSERT_TRUE(jfk);
    EXPECT_EQ(jfk->placeKind, PlaceKind::Airport);
}

// Correction runs only when nothing matches exactly or by prefix. Four letters allow no edit, so
// Sahr fails while Sahra, one letter off Sahara, is found. Londxnderyyq is three edits from
// Londonderry (x, y and an extra q), one more than the two allowed at that length.
TEST_F(PlaceQueryTest, TyposOnlyWhenNothingElseMatches) {
    expectCases({
        {"Pariss", "Paris", "France"},
        {"Londno", "London", "United Kingdom"},
        {"Lodnon", "London"},
        {"Bengalore", "Bengaluru"}, // an alternate name of a large place
        {"Sahra", "Sahara"},
        {"Sahr", nullptr},              // four letters: no typo allowed
        {"Germnay", "Germany"},         // countries too
        {"Portlandd", "Portland"},      // one edit below nine letters
        {"Londonderyy", "Londonderry"}, // two edits from nine
        {"Londxnderyyq", nullptr},      // three are too many
        {"Turkye", "Türkiye"},
        {"Xanadu", nullptr},
    });
}

// An exact town name outranks both a corrected spelling and a match that drops a generic word.
// Erie finds the town, not Lake Erie, while Baikal, with no town of that name, still reaches the
// lake.
TEST_F(PlaceQueryTest, ExactNamesBeforeCorrectionsAndGenericWordsLeftOut) {
    expectCases({
        {"Columbia", "Columbia", "United States"}, // not Colombia's name in Romanian
        {"Kolumbien", "Colombia"},                 // which still finds it
        {"Erie", "Erie", "United States"},         // not Lake Erie
        {"Lake Erie", "Lake Erie"},
        {"Erie, Pennsylvania", "Erie"},
        {"Baikal", "Lake Baikal"}, // no town of that name
    });
}

// Towns win over airports of the same name unless the query asks for an airport, in any word order
// or language, or gives the code after the town. A bare name with no town, like Ramstein, still
// finds the base.
TEST_F(PlaceQueryTest, SettlementsBeforeAirportsUnlessOneIsAskedFor) {
    expectCases({
        {"Frankfurt", "Frankfurt am Main"},
        {"Frankfurt, Germany", "Frankfurt am Main"},
        {"Frankfurt Germany", "Frankfurt am Main"},
        {"Frankfurt Airport", "Frankfurt Airport"},
        {"Frankfurt Airfield", "Frankfurt Airport"},
        {"Ramstein Air Base", "Ramstein Air Base"},
        {"Ramstein", "Ramstein Air Base"}, // nothing else bears the name
        {"JFK Airport", "John F. Kennedy International Airport"},
        // Asked for in another order, or by its code after its town.
        {"Flughafen Frankfurt", "Frankfurt Airport"},
        {"Airport of Frankfurt", "Frankfurt Airport"},
        {"Frankfurt Airport Germany", "Frankfurt Airport"},
        {"New York JFK", "John F. Kennedy International Airport"},
        {"Airport Springfield", nullptr}, // no airport there: no town either
    });
}

// Covers doubled, dropped or swapped letters, ph written as f, abbreviations, missing hyphens or
// filler words, and words joined or split. Krakov stays itself because a place has that exact
// name. A correction of an airport's name is looked for among airports only.
TEST_F(PlaceQueryTest, MistakesPeopleMake) {
    expectCases({
        {"Philladelphia", "Philadelphia"},                  // a letter doubled
        {"Filadelphia", "Philadelphia"},                    // ph as f
        {"Karakas", "Caracas"},                             // c as k, twice
        {"Muncih", "Munich"},                               // two letters swapped
        {"Philadelpia", "Philadelphia"},                    // a letter dropped
        {"St Germain Laye", "Saint-Germain-en-Laye"},       // abbreviated, "en" left out
        {"Saint Germain en Laye", "Saint-Germain-en-Laye"}, // hyphens left out
        {"Saint Catharines", "St. Catharines"},             // written out
        {"Ft Worth", "Fort Worth"},
        {"Ft. Worth, Texas", "Fort Worth"},
        {"FortWorth", "Fort Worth"}, // words run together
        {"Rio deJaneiro", "Rio de Janeiro"},
        {"Phila delphia", "Philadelphia"}, // and split
        {"Krakov", "Krakov"},
        // Risky: short names take no correction; a correction never lands a
        // continent away from a place of that very name.
        {"Erei", nullptr},
        {"Kara", nullptr},
        {"Krakow, Brazil", nullptr},
        {"Karakass Airport", nullptr}, // an airport's name corrects to airports only
    });
}

// A country's own name ranks ahead of its names in other languages. Guyane goes to French Guiana,
// not to Guyana, although it is one letter away from Guyana.
TEST_F(PlaceQueryTest, CountriesByTheirOwnNamesFirst) {
    expectCases({
        {"Turkey", "Türkiye"},
        {"Türkei", "Türkiye"},
        {"Guyana", "Guyana"},
        {"Guyane", "French Guiana"},
    });
}

// Features carry a bounding box and settlements do not. The Bering Sea's box crosses the
// antimeridian, and its longitude span is compared within a tolerance rather than exactly.
TEST_F(PlaceQueryTest, AnswersSayWhatKindAndHowLarge) {
    const auto lake = findPlace(*gazetteer, "Lake Baikal");
    ASSERT_TRUE(lake);
    EXPECT_EQ(lake->placeKind, PlaceKind::Lake);
    ASSERT_TRUE(lake->bbox);
    EXPECT_DOUBLE_EQ(lake->bbox->latMin, 51.4);
    EXPECT_DOUBLE_EQ(lake->bbox->latMax, 55.8);
    EXPECT_DOUBLE_EQ(lake->bbox->lonMin, 103.6);
    EXPECT_DOUBLE_EQ(lake->bbox->lonMax, 109.9);

    const auto sea = findPlace(*gazetteer, "Bering Sea");
    ASSERT_TRUE(sea && sea->bbox);
    EXPECT_TRUE(sea->bbox->crossesAntimeridian());
    EXPECT_NEAR(sea->bbox->lonSpan(), 40.6, 1e-9);

    const auto town = findPlace(*gazetteer, "Paris");
    ASSERT_TRUE(town);
    EXPECT_EQ(town->placeKind, PlaceKind::Settlement);
    EXPECT_FALSE(town->bbox);
    const auto country = findPlace(*gazetteer, "France");
    ASSERT_TRUE(country);
    EXPECT_EQ(country->placeKind, PlaceKind::Country);
}

// parseCoordinates takes latitude, then longitude, separated by a comma, a semicolon or blanks,
// with an optional sign and leading dot. It rejects a single number, a trailing separator, a third
// number, trailing text, nan, inf, exponents and a bare sign.
TEST(Coordinates, AreReadAsLatitudeThenLongitude) {
    const struct {
        const char* text;
        bool ok;
        double lat, lon;
    } cases[] = {
        {"12.972,77.595", true, 12.972, 77.595},
        {"-33.250,151.500", true, -33.25, 151.5},
        {" 48.85 , 2.35 ", true, 48.85, 2.35},
        {"48.85 2.35", true, 48.85, 2.35},
        {"48.85;2.35", true, 48.85, 2.35},
        {"+10,-20", true, 10, -20},
        {"90,180", true, 90, 180},
        {".5,.5", true, 0.5, 0.5},
        {"12.972", false, 0, 0},
        {"12.972,", false, 0, 0},
        {"12.972,77.595,3", false, 0, 0},
        {"12.972,77.595x", false, 0, 0},
        {"nan,inf", false, 0, 0},
        {"1e5,2", false, 0, 0},
        {"Paris", false, 0, 0},
        {"-,5", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseCoordinates(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(parsed->first, c.lat);
            EXPECT_DOUBLE_EQ(parsed->second, c.lon);
        }
    }
}

// A coordinate query answers with its own point. A latitude beyond ±90 or a longitude beyond ±180
// finds nothing, while 90,180 itself still parses.
TEST_F(PlaceQueryTest, CoordinateTextsAnswerWithThemselves) {
    const auto found = findPlace(*gazetteer, "12.972,77.595");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, FoundPlace::Kind::Coordinates);
    EXPECT_DOUBLE_EQ(found->lat, 12.972);
    EXPECT_DOUBLE_EQ(found->lon, 77.595);
    for (const char* offGlobe : {"91,0", "0,180.5", "-90.001,0"}) {
        SCOPED_TRACE(offGlobe);
        EXPECT_FALSE(findPlace(*gazetteer, offGlobe));
    }
}

// Empty, blank or punctuation-only text finds nothing, as does a lone qualifier. A tab is read as
// a blank.
TEST_F(PlaceQueryTest, NotFound) {
    expectCases({
        {"", nullptr},
        {"   ", nullptr},
        {",", nullptr},
        {", France", nullptr},
        {"...", nullptr},
        {"Xanadu", nullptr},
        {"Par\tis", "Paris"}, // a tab is a blank
    });
    // Built with an explicit length so the NUL byte stays in the string instead of ending it.
    const std::string nul("Par\0is", 6);
    // Control bytes, C1 controls and malformed UTF-8 (cut short, bad continuation, overlong,
    // surrogate) make the whole query invalid, as does one byte over kMaxQueryBytes.
    const std::string invalid[] = {
        nul,
        "Par\x01is",
        "Paris\x7f",
        "\xC3",             // truncated
        "S\xC3\x28o Paulo", // bad continuation
        "\xC0\xAF",         // overlong slash
        "\xED\xA0\x80",     // surrogate
        "\xC2\x85Paris",    // C1 control
        std::string(kMaxQueryBytes + 1, 'a'),
    };
    // Each rejected text is shown escaped in the trace, since its raw bytes would not print
    // readably.
    for (const std::string& text : invalid) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_FALSE(findPlace(*gazetteer, text));
    }
    // Exactly at the limit is still a query.
    EXPECT_TRUE(findPlace(*gazetteer, "Paris" + std::string(kMaxQueryBytes - 5, ' ')));
}

} // namespace
} // namespace terrabo::server
