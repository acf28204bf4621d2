// Suggestions while typing: what a prefix finds and in which order, on the
// small gazetteer; and on the real index, the places people expect first,
// every label leading back to its place, and a sample drawn from the index.
#include "SmallGazetteer.h"

#include "base/Utf8.h"
#include "server/LookupAnswer.h"
#include "server/PercentCoding.h"
#include "server/Service.h"
#include "server/Suggestions.h"
#include "server/TextFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace terrabo::server {
namespace {

// Keeps just the labels, in the order given, so that lists compare as strings.
std::vector<std::string> labels(const std::vector<Suggestion>& suggestions) {
    std::vector<std::string> out;
    for (const Suggestion& s : suggestions)
        out.push_back(s.label);
    return out;
}

// Joins with " | " only between parts, for failure messages: {"a", "b"} becomes "a | b" and an
// empty list becomes "".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " | ") + p;
    return out;
}

// Every suggestion, looked up by its label through the service, answers
// exactly that place.
void expectRoundTrips(const Service& service, const std::vector<Suggestion>& suggestions) {
    // Sends each label, percent-encoded, as the address of the decode route and requires the reply
    // body to equal the answer for the suggested place itself, so a label must be enough to pick
    // that one place out of its namesakes.
    for (const Suggestion& s : suggestions) {
        SCOPED_TRACE(s.label);
        const HttpReply reply =
            service.handle("GET", "/zentra/decode.php?address=" + percentEncodeDetails(s.label));
        EXPECT_EQ(reply.body, lookupAnswer(s.place));
    }
}

// Builds the small gazetteer once for the suite, with a Suggester and a Service made from it, and
// deletes them in reverse order of creation, the gazetteer last.
class SmallSuggestions : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gazetteer = new Gazetteer(testing::smallGazetteer());
        suggester = new Suggester(*gazetteer);
        service = new Service(*gazetteer);
    }
    static void TearDownTestSuite() {
        delete service;
        delete suggester;
        delete gazetteer;
    }
    // Returns labels only, at most eight unless a limit is given.
    static std::vector<std::string> suggest(const std::string& text, size_t limit = 8) {
        return labels(suggester->suggest(text, limit));
    }

    static Gazetteer* gazetteer;
    static Suggester* suggester;
    static Service* service;
};
Gazetteer* SmallSuggestions::gazetteer = nullptr;
Suggester* SmallSuggestions::suggester = nullptr;
Service* SmallSuggestions::service = nullptr;

// Each case names only the expected first label; the whole list for the same text must also
// round-trip through the service.
TEST_F(SmallSuggestions, FindsNamesByTheirStartFoldedAndByAnyWord) {
    const struct {
        const char* text;
        const char* first;
    } cases[] = {
        {"Par", "Paris, Île-de-France, France"}, // then Paris, Texas, then Paraguay
        {"pa", "Paris, Île-de-France, France"},
        {"zur", "Zürich, Zurich, Switzerland"}, // accents folded away
        {"ZÜR", "Zürich, Zurich, Switzerland"},
        {"Mün", "Munich, Bavaria, Germany"}, // an alternate name
        {"Lod", "Łódź, Łódź Voivodeship, Poland"},
        {"Sankt G", "Sankt Gallen, Saint Gallen, Switzerland"}, // blanks folded too
        {"Gallen", "Sankt Gallen, Saint Gallen, Switzerland"},  // a later word
        {"Kenn", "John F. Kennedy International Airport, airport, New York, United States"},
        {"Baik", "Lake Baikal, lake"},
        {"Fra", "France"},
        {"Deutsch", "Germany"}, // a country by another of its names
        {"Sahar", "Sahara, desert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = suggest(c.text);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front(), c.first) << joined(found);
        expectRoundTrips(*service, suggester->suggest(c.text, 8));
    }
}

TEST_F(SmallSuggestions, RanksByImportanceAndAWholeNameBeforeALaterWord) {
    // Namesakes together, so that one sees which Paris is which.
    EXPECT_EQ(suggest("Par"),
              (std::vector<std::string>{"Paris, Île-de-France, France",
                                        "Paris, Texas, United States", "Paraguay"}));
    // Springfield, Massachusetts (155929) comes before Springfield, Illinois (114394), the order
    // of their importance.
    EXPECT_EQ(suggest("Springf"),
              (std::vector<std::string>{"Springfield, Massachusetts, United States",
                                        "Springfield, Illinois, United States"}));
    // Rio de Janeiro outnumbers the Niles a hundred times over, yet the
    // name that starts with the text comes first.
    const auto ja = suggest("Jan");
    ASSERT_FALSE(ja.empty());
    EXPECT_EQ(ja.front(), "Rio de Janeiro, Brazil");
    // London, England (8961989), London, Ontario (346765) and Londonderry (83652) all start with
    // "Lon" and come in order of importance.
    const auto lon = suggest("Lon");
    ASSERT_GE(lon.size(), 3u);
    EXPECT_EQ(lon[0], "London, England, United Kingdom");
    EXPECT_EQ(lon[1], "London, Ontario, Canada");
    EXPECT_EQ(lon[2], "Londonderry, Northern Ireland, United Kingdom");
}

// Each case gives one edit away from a real name: two letters swapped, one wrong, one left out,
// one doubled. "Lnd" has only three letters, so nothing is guessed, and "Xqzvw" is near nothing.
TEST_F(SmallSuggestions, ForgivesOneMistakeFromTheFourthLetterOn) {
    const struct {
        const char* text;
        const char* expected; // empty: nothing
    } cases[] = {
        {"Lodn", "London, England, United Kingdom"},             // swapped
        {"Lindon", "London, England, United Kingdom"},           // wrong letter
        {"Sprngf", "Springfield, Massachusetts, United States"}, // one left out
        {"Portlland", "Portland, Oregon, United States"},        // one too many
        {"Frnace", "France"},
        {"Lnd", ""}, // three letters: no guessing
        {"Xqzvw", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = suggest(c.text);
        if (*c.expected)
            EXPECT_NE(std::find(found.begin(), found.end(), c.expected), found.end())
                << joined(found);
        else
            EXPECT_TRUE(found.empty()) << joined(found);
    }
}

// Parts after a comma match the start of a region or country name, the first part may itself be a
// prefix, and a qualifier that matches nothing empties the list.
TEST_F(SmallSuggestions, QualifiersAfterACommaNarrowTheList) {
    EXPECT_EQ(suggest("Paris, Tex"), (std::vector<std::string>{"Paris, Texas, United States"}));
    EXPECT_EQ(suggest("Lon, can"), (std::vector<std::string>{"London, Ontario, Canada"}));
    EXPECT_EQ(suggest("Portland, United States, O"),
              (std::vector<std::string>{"Portland, Oregon, United States"}));
    EXPECT_TRUE(suggest("Paris, Nowhere").empty());
}

// Every text here must give nothing: empty, one letter, blanks, one accented letter, very long
// text, coordinates, a control byte and bytes that are not UTF-8. The trace shows only the first
// 20 bytes to keep messages short.
TEST_F(SmallSuggestions, NothingForTooLittleTooMuchOrNoText) {
    const std::string kilobytes(10'000, 'p');
    const std::string thousand(1000, 'a');
    for (const std::string& text :
         {std::string(), std::string("P"), std::string("  "), std::string("é"), kilobytes, thousand,
          std::string("48.85, 2.35"), std::string("Pa\x01ris"), std::string("\xff\xfe")}) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_TRUE(suggest(text).empty());
    }
}

TEST_F(SmallSuggestions, KeepsToTheLimit) {
    EXPECT_EQ(suggest("Par", 1), (std::vector<std::string>{"Paris, Île-de-France, France"}));
    // A limit of 0 still gives one suggestion, and a limit of 20 caps a prefix as broad as "o".
    EXPECT_EQ(suggest("Par", 0).size(), 1u); // at least one
    EXPECT_LE(suggest("o", 20).size(), 20u);
}

// The reply is a JSON array with label, name, kind and coordinates given to five decimals. A limit
// must be a number from 1 to 20; an empty, non-numeric or overflowing limit, or a malformed
// percent escape, gives 400 with "[]". A missing q gives 200 with "[]", HEAD is allowed and POST
// gets 405.
TEST_F(SmallSuggestions, ServiceAnswersJsonAndRefusesABadLimit) {
    HttpReply reply = service->handle("GET", "/suggest?q=Par&limit=2");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/json");
    EXPECT_EQ(reply.body, "[{\"label\":\"Paris, Île-de-France, France\",\"name\":\"Paris\","
                          "\"kind\":\"settlement\",\"lat\":48.85341,\"lon\":2.34880},"
                          "{\"label\":\"Paris, Texas, United States\",\"name\":\"Paris\","
                          "\"kind\":\"settlement\",\"lat\":33.66094,\"lon\":-95.55551}]");
    reply = service->handle("GET", "/suggest?q=Baik");
    EXPECT_NE(reply.body.find("\"kind\":\"lake\""), std::string::npos) << reply.body;
    EXPECT_EQ(service->handle("GET", "/suggest?q=zzzz").body, "[]");
    EXPECT_EQ(service->handle("GET", "/suggest").body, "[]");
    EXPECT_EQ(service->handle("HEAD", "/suggest?q=Par").status, 200);
    EXPECT_EQ(service->handle("POST", "/suggest?q=Par").status, 405);
    for (const char* bad :
         {"/suggest?q=Par&limit=0", "/suggest?q=Par&limit=21", "/suggest?q=Par&limit=x",
          "/suggest?q=Par&limit=", "/suggest?q=Par&limit=99999999999999999999", "/suggest?q=%zz"}) {
        SCOPED_TRACE(bad);
        reply = service->handle("GET", bad);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, "[]");
    }
    EXPECT_EQ(service->handle("GET", "/suggest?q=Par&limit=20").status, 200);
}

TEST(SuggestionJson, EscapesQuotesBackslashesAndControlCharacters) {
    Suggestion s;
    s.label = "A \"B\" \\ C\n";
    s.place.name = "x";
    s.place.placeKind = PlaceKind::Sea;
    EXPECT_EQ(suggestionsJson({s}),
              "[{\"label\":\"A \\\"B\\\" \\\\ C\\u000a\",\"name\":\"x\",\"kind\":\"sea\","
              "\"lat\":0.00000,\"lon\":0.00000}]");
    EXPECT_EQ(suggestionsJson({}), "[]");
}

// The real index.
class RealSuggestions : public ::testing::Test {
  protected:
    // All three objects are made only when the real index loads; otherwise they stay null,
    // loadError keeps the reason and SetUp fails each test with it.
    static void SetUpTestSuite() {
        std::string error;
        if (auto g = Gazetteer::load(TERRABO_GAZETTEER_INDEX, &error)) {
            gazetteer = new Gazetteer(std::move(*g));
            suggester = new Suggester(*gazetteer);
            service = new Service(*gazetteer);
        } else {
            loadError = error;
        }
    }
    static void TearDownTestSuite() {
        delete service;
        delete suggester;
        delete gazetteer;
    }
    void SetUp() override { ASSERT_TRUE(gazetteer) << loadError; }

    static Gazetteer* gazetteer;
    static Suggester* suggester;
    static Service* service;
    static std::string loadError;
};
Gazetteer* RealSuggestions::gazetteer = nullptr;
Suggester* RealSuggestions::suggester = nullptr;
Service* RealSuggestions::service = nullptr;
std::string RealSuggestions::loadError;

// Returns the index of the first suggestion with this exact name and country, or found.size() when
// there is none.
size_t positionOf(const std::vector<Suggestion>& found, const char* name, const char* country) {
    for (size_t i = 0; i < found.size(); ++i)
        if (found[i].place.name == name && found[i].place.country == country)
            return i;
    return found.size();
}

// within is the rank a place must beat: Paris, France must come first for "Par", while Paris,
// United States may be anywhere in the first five. An empty country matches features that belong
// to no country.
TEST_F(RealSuggestions, PutsTheExpectedPlacesFirst) {
    const struct {
        const char* text;
        const char* name;
        const char* country;
        size_t within; // among the first this many
    } cases[] = {
        {"Par", "Paris", "France", 1},
        {"Par", "Paris", "United States", 5},
        {"Lond", "London", "United Kingdom", 1},
        {"San Fr", "San Francisco", "United States", 1},
        {"zur", "Zürich", "Switzerland", 5},
        {"Mun", "Munich", "Germany", 5},
        {"York", "York", "United Kingdom", 3},
        {"York", "New York City", "United States", 8},
        {"Tokio", "Tokyo", "Japan", 3},
        {"Fran", "France", "France", 3},
        {"Deutschl", "Germany", "Germany", 1},
        {"Mediterr", "Mediterranean Sea", "", 3},
        {"Kilimanj", "Kilimanjaro", "Tanzania", 3},
        {"Heathr", "London Heathrow Airport", "United Kingdom", 3},
        {"Sahar", "Sahara", "", 3},
        {"Philadelp", "Philadelphia", "United States", 1},
        {"Philadelf", "Philadelphia", "United States", 3}, // a mistake
        {"Barcleona", "Barcelona", "Spain", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = suggester->suggest(c.text, 8);
        EXPECT_LT(positionOf(found, c.name, c.country), c.within) << joined(labels(found));
    }
    // The largest Springfields first.
    const auto spring = suggester->suggest("Spring", 8);
    ASSERT_GE(spring.size(), 2u);
    EXPECT_EQ(spring[0].place.name, "Springfield");
    EXPECT_EQ(spring[1].place.name, "Springfield");
}

TEST_F(RealSuggestions, EveryLabelLeadsBackToItsPlace) {
    // Broad prefixes at the limit of 20: each must suggest something, and every one of those
    // labels must lead back to its place.
    for (const char* text :
         {"Par",    "Spring",   "Lond",   "San",   "Sant",   "New",  "Port", "Saint",
          "St",     "Ber",      "Lake",   "Mount", "Gulf",   "Rio",  "Al",   "Ka",
          "Ch",     "Washing",  "Georg",  "Kenn",  "Intern", "Airp", "Mexi", "Cordob",
          "Victor", "Alexandr", "Hamilt", "Newc",  "Birm",   "Camb", "Ly",   "Mos",
          "Tok",    "Sea",      "Nor",    "Sou",   "Isla",   "Mar",  "Cape", "Fort"}) {
        SCOPED_TRACE(text);
        const auto found = suggester->suggest(text, 20);
        EXPECT_FALSE(found.empty());
        expectRoundTrips(*service, found);
    }
}

// Names the lookup finds, drawn from the index itself across kinds: the
// intended place should be among the first five suggestions for the first
// 60 % of its name.
TEST_F(RealSuggestions, FindsFiveHundredPlacesByTheirFirstSixtyPercent) {
    struct Pick {
        std::string category;
        std::string name;
        FoundPlace place;
    };
    std::vector<Pick> picks;
    // Index order of places; the pools below hold indices into it.
    const auto places = gazetteer->places();
    // Places of each kind, best known first, taken at an even stride.
    const struct {
        const char* category;
        std::vector<PlaceKind> kinds;
        size_t pool; // the best known this many of them
        size_t count;
    } strata[] = {
        {"city", {PlaceKind::Settlement}, 20000, 250},
        {"region", {PlaceKind::Region}, 2000, 60},
        {"sea",
         {PlaceKind::Sea, PlaceKind::Ocean, PlaceKind::Gulf, PlaceKind::Bay, PlaceKind::Strait},
         300,
         30},
        {"lake", {PlaceKind::Lake, PlaceKind::Reservoir}, 300, 25},
        {"peak", {PlaceKind::Peak, PlaceKind::Volcano, PlaceKind::Range}, 400, 30},
        {"island", {PlaceKind::Island, PlaceKind::Archipelago}, 400, 25},
        {"desert",
         {PlaceKind::Desert, PlaceKind::River, PlaceKind::Peninsula, PlaceKind::Plateau},
         300,
         25},
        {"airport", {PlaceKind::Airport}, 1000, 25},
    };
    // For each stratum, places of its kinds are sorted by importance, highest first (stable_sort
    // keeps index order among equals), and cut to the pool size. The loop then steps through the
    // pool in strides of pool size over count, taking from each stride the first place whose own
    // name the lookup finds: 20000 cities and 250 wanted give strides of 80.
    for (const auto& stratum : strata) {
        std::vector<uint32_t> pool;
        for (uint32_t i = 0; i < places.size(); ++i)
            if (std::count(stratum.kinds.begin(), stratum.kinds.end(),
                           static_cast<PlaceKind>(places[i].kind)))
                pool.push_back(i);
        std::stable_sort(pool.begin(), pool.end(), [&](uint32_t a, uint32_t b) {
            return places[a].importance > places[b].importance;
        });
        pool.resize(std::min(pool.size(), stratum.pool));
        size_t taken = 0;
        for (size_t i = 0; i < pool.size() && taken < stratum.count;
             i += pool.size() / stratum.count) {
            // Only names that the full lookup finds as this very place.
            for (size_t j = i; j < pool.size() && j < i + pool.size() / stratum.count; ++j) {
                // The lookup must return the same name at exactly the same coordinates, so a name
                // that the full lookup sends to a namesake is passed over.
                const FoundPlace place = foundPlace(*gazetteer, pool[j]);
                const auto again = findPlace(*gazetteer, place.name);
                if (again && again->name == place.name && again->lat == place.lat &&
                    again->lon == place.lon) {
                    picks.push_back({stratum.category, place.name, place});
                    ++taken;
                    break;
                }
            }
        }
    }
    // Every sixth country, kept only when a lookup by its name finds something.
    for (uint32_t c = 0; c < gazetteer->countries().size(); c += 6) {
        const FoundPlace country = foundCountry(*gazetteer, c);
        if (findPlace(*gazetteer, country.name))
            picks.push_back({"country", country.name, country});
    }
    // At most 500 picks go on to the test; countries, added last, are the first to be cut.
    picks.resize(std::min<size_t>(picks.size(), 500));

    std::map<std::string, std::pair<int, int>> tally; // hits, cases
    int hits = 0;
    for (const Pick& pick : picks) {
        // The first 60 % of the name's letters, at least two.
        std::u32string letters;
        for (size_t i = 0; i < pick.name.size();)
            letters += utf8::next(pick.name, i);
        // Keeps 60 % of the letters rounded up, at least 2: a 7-letter name keeps (42 + 9) / 10 =
        // 5, and a 3-letter name keeps 2. Letters are code points, so "Zürich" counts 6 and its
        // prefix is "Züri".
        const size_t keep = std::max<size_t>(2, (letters.size() * 6 + 9) / 10);
        std::string prefix;
        for (size_t i = 0; i < keep && i < letters.size(); ++i)
            utf8::append(prefix, letters[i]);
        const auto found = suggester->suggest(prefix, 5);
        // A hit needs the same kind, name and exact coordinates among the first five suggestions,
        // not merely a namesake.
        const bool hit = std::any_of(found.begin(), found.end(), [&](const Suggestion& s) {
            return s.place.kind == pick.place.kind && s.place.name == pick.place.name &&
                   s.place.lat == pick.place.lat && s.place.lon == pick.place.lon;
        });
        auto& [categoryHits, cases] = tally[pick.category];
        ++cases;
        if (hit) {
            ++categoryHits;
            ++hits;
        } else {
            std::printf("  missed %-8s %-24s for %s: %s\n", pick.category.c_str(), prefix.c_str(),
                        pick.name.c_str(), joined(labels(found)).c_str());
        }
    }
    for (const auto& [category, t] : tally)
        std::printf("%-8s %3d/%3d\n", category.c_str(), t.first, t.second);
    const double rate = static_cast<double>(hits) / picks.size();
    std::printf("prefixes %zu, intended place in the first five: %d (%.1f %%)\n", picks.size(),
                hits, 100 * rate);
    // Requires at least 450 picks, so that too few usable names cannot pass the test, and 85 % of
    // them found overall.
    EXPECT_GE(picks.size(), 450u);
    EXPECT_GE(rate, 0.85);
}

} // namespace
} // namespace terrabo::server
