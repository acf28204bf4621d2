// The index built from the real data: the matches people expect, and no real
// place that the client would take for "not found".
#include "server/Gazetteer.h"
#include "server/GreatCircle.h"
#include "server/LookupAnswer.h"
#include "server/PlaceQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace terrabo::server {
namespace {

class RealGazetteer : public ::testing::Test {
  protected:
    // Gazetteer::load hands back an empty result and fills error on failure; on success the loaded
    // index is moved into a heap object that lives until TearDownTestSuite.
    static void SetUpTestSuite() {
        std::string error;
        auto g = Gazetteer::load(TERRABO_GAZETTEER_INDEX, &error);
        if (g)
            gazetteer = new Gazetteer(std::move(*g));
        else
            loadError = error;
    }
    // Deleting a null pointer does nothing, so this also runs as expected after a failed load.
    static void TearDownTestSuite() { delete gazetteer; }
    // ASSERT_TRUE in SetUp ends the test before its body runs, so when the index failed to load,
    // no test reads through the null gazetteer and each one reports the load error instead.
    void SetUp() override { ASSERT_TRUE(gazetteer) << loadError; }

    // Shared by every test in the suite: created once in SetUpTestSuite from the index named by
    // TERRABO_GAZETTEER_INDEX, and left null with loadError filled when Gazetteer::load fails.
    static Gazetteer* gazetteer;
    static std::string loadError;
};
Gazetteer* RealGazetteer::gazetteer = nullptr;
std::string RealGazetteer::loadError;

TEST_F(RealGazetteer, FindsWhatPeopleMean) {
    const struct {
        const char* query;
        const char* name;
        const char* country;
        double lat, lon; // within half a degree
    } cases[] = {
        {"Paris", "Paris", "France", 48.85, 2.35},
        {"London", "London", "United Kingdom", 51.51, -0.13},
        {"Tromso", "Tromsø", "Norway", 69.65, 18.96},
        {"sao paulo", "São Paulo", "Brazil", -23.55, -46.64},
        {"Zurich", "Zürich", "Switzerland", 47.37, 8.55},
        {"Bangalore", "Bengaluru", "India", 12.97, 77.59},
        {"München", "Munich", "Germany", 48.14, 11.58},
        {"Paris, Texas", "Paris", "United States", 33.66, -95.56},
        {"London, Canada", "London", "Canada", 42.98, -81.23},
        {"Portland, Oregon", "Portland", "United States", 45.52, -122.68},
        {"New York", "New York City", "United States", 40.71, -74.01},
        {"Venice", "Venice", "Italy", 45.44, 12.33},
        {"France", "France", "France", 46, 2},
        {"Deutschland", "Germany", "Germany", 51, 9},
        {"USA", "United States", "United States", 38, -97},
    };
    // SCOPED_TRACE tags each failure with its query; ASSERT_TRUE stops at the first query that
    // finds nothing, because the checks after it read fields of the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto found = findPlace(*gazetteer, c.query);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->country, c.country);
        EXPECT_NEAR(found->lat, c.lat, 0.5);
        EXPECT_NEAR(found->lon, c.lon, 0.5);
    }
}

// Tells whether a point lies in a box; latitude is a plain range test, and longitude depends on
// whether the box wraps past 180 degrees.
bool boxHolds(const BoundingBox& b, double lat, double lon) {
    if (lat < b.latMin || lat > b.latMax)
        return false;
    // A wrapping box covers two longitude pieces: with lonMin 162.3 and lonMax -157.1, longitude
    // 170 holds (at least 162.3), -170 holds (at most -157.1), and 0 is in neither.
    return b.crossesAntimeridian() ? lon >= b.lonMin || lon <= b.lonMax
                                   : lon >= b.lonMin && lon <= b.lonMax;
}

// The lookups of data/lookups.tsv, by category: what share each category
// finds, and how many answers are confidently wrong (found, but elsewhere).
TEST_F(RealGazetteer, FindsTheTablesOfPlacesFeaturesAirportsAndTypos) {
    // The least share of hits each category must reach; "nowhere" needs 1.0, so each of its
    // queries must come back not found. A category in the file that is missing here stops the test
    // at the check below.
    const std::map<std::string, double> goals = {
        {"city", 0.95},  {"capital", 0.97},   {"country", 0.98}, {"region", 0.80},
        {"sea", 0.80},   {"peak", 0.70},      {"lake", 0.70},    {"island", 0.70},
        {"range", 0.70}, {"desert", 0.70},    {"river", 0.60},   {"airport", 0.85},
        {"typo", 0.50},  {"qualifier", 0.70}, {"nowhere", 1.0},
    };
    std::ifstream in(std::filesystem::path(TERRABO_SERVER_TEST_DATA) / "lookups.tsv");
    ASSERT_TRUE(in);
    // cases counts rows, hits counts right answers and wrong counts rows that found some other
    // place; a row answered "not found" is neither a hit nor wrong.
    struct Tally {
        int cases = 0, hits = 0, wrong = 0;
    };
    std::map<std::string, Tally> tally;
    int wrongTotal = 0;
    std::string line;
    // Rows hold five tab-separated fields (category, query, latitude, longitude, allowed
    // kilometres); blank lines and lines starting with '#' are skipped.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string category, query, lat, lon, km;
        std::getline(fields, category, '\t');
        std::getline(fields, query, '\t');
        std::getline(fields, lat, '\t');
        std::getline(fields, lon, '\t');
        std::getline(fields, km, '\t');
        ASSERT_TRUE(goals.count(category)) << line;
        Tally& t = tally[category];
        ++t.cases;
        const auto found = findPlace(*gazetteer, query);
        bool hit;
        // For "nowhere" a hit is finding nothing, so any answer at all is later counted as
        // confidently wrong.
        if (category == "nowhere") {
            hit = !found;
        } else {
            // Otherwise a hit is an answer within the row's kilometres of the expected point, or a
            // found bounding box that holds that point, which lets a large sea or desert pass
            // though its stored point lies far away. A non-numeric field makes std::stod throw,
            // which fails the test.
            hit =
                found && (kilometres(found->lat, found->lon, std::stod(lat), std::stod(lon)) <=
                              std::stod(km) ||
                          (found->bbox && boxHolds(*found->bbox, std::stod(lat), std::stod(lon))));
        }
        if (hit) {
            ++t.hits;
        } else if (found) {
            ++t.wrong;
            ++wrongTotal;
        }
        if (!hit)
            std::printf("  missed %-10s %-34s -> %s\n", category.c_str(), query.c_str(),
                        found ? lookupAnswer(found).c_str() : "not found");
    }
    // A tally entry exists only after ++t.cases, so the division never has zero cases; 19 hits of
    // 20 cities give 0.95 and just meet the city goal.
    for (const auto& [category, t] : tally) {
        const double rate = static_cast<double>(t.hits) / t.cases;
        std::printf("%-10s %3d/%3d  %5.1f%%  %d confidently wrong\n", category.c_str(), t.hits,
                    t.cases, 100 * rate, t.wrong);
        EXPECT_GE(rate, goals.at(category)) << category;
    }
    // The total of confident errors is only printed; the per-category rates are what is asserted.
    std::printf("confidently wrong in all: %d\n", wrongTotal);
}

// The misspellings people make, written by hand (data/misspellings.tsv):
// most found, few answered with another place.
TEST_F(RealGazetteer, FindsMostMisspellingsAndAnswersFewWrongly) {
    std::ifstream in(std::filesystem::path(TERRABO_SERVER_TEST_DATA) / "misspellings.tsv");
    ASSERT_TRUE(in);
    int cases = 0, right = 0, wrong = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string category, query, lat, lon, km;
        std::getline(fields, category, '\t');
        std::getline(fields, query, '\t');
        std::getline(fields, lat, '\t');
        std::getline(fields, lon, '\t');
        std::getline(fields, km, '\t');
        // Every row counts toward cases, but a row found nowhere is neither right nor wrong.
        ++cases;
        const auto found = findPlace(*gazetteer, query);
        if (!found)
            continue;
        // Right uses the same test as the table of lookups: within the allowed distance, or inside
        // the found place's bounding box.
        if (kilometres(found->lat, found->lon, std::stod(lat), std::stod(lon)) <= std::stod(km) ||
            (found->bbox && boxHolds(*found->bbox, std::stod(lat), std::stod(lon))))
            ++right;
        else
            ++wrong;
    }
    std::printf("misspellings: %d right, %d wrong of %d\n", right, wrong, cases);
    // The bounds use integer division: with 200 rows at least 140 must be right and at most 6
    // wrong; with 150 rows, 105 and 4.
    EXPECT_GE(cases, 150);
    EXPECT_GE(right, cases * 70 / 100);
    EXPECT_LE(wrong, cases * 3 / 100);
}

// Builds for each place the answer a lookup would give, naming a region or country only when the
// record has one, and requires no 'N' character and exactly two '|' separators in it, the shape of
// a found answer such as latitude|longitude|name.
TEST_F(RealGazetteer, NoPlaceAnswersLikeNotFound) {
    for (uint32_t i = 0; i < gazetteer->places().size(); ++i) {
        const PlaceRecord& p = gazetteer->places()[i];
        FoundPlace f;
        f.name = gazetteer->text(p.name);
        if (p.region != kNoRegion)
            f.region = gazetteer->text(gazetteer->regions()[p.region].name);
        if (p.country != kNoCountry)
            f.country = gazetteer->text(gazetteer->countries()[p.country].name);
        // Coordinates are stored as whole numbers of hundred-thousandths of a degree, so 4885341
        // becomes 48.85341.
        f.lat = p.latE5 / 1e5;
        f.lon = p.lonE5 / 1e5;
        const std::string answer = lookupAnswer(f);
        // ASSERT stops at the first offending place and prints its answer, rather than flooding
        // the output for every place in the index.
        ASSERT_EQ(answer.find('N'), std::string::npos) << answer;
        ASSERT_EQ(std::count(answer.begin(), answer.end(), '|'), 2) << answer;
    }
}

} // namespace
} // namespace terrabo::server
