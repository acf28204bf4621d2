// How the lookup does on what people type, with cases made from the index's
// own places: names with a typing mistake among several words, qualifiers
// before the place, qualifiers that do not match, one- and two-letter texts,
// regions by their own name, airports with a mistake in their town. Counts,
// per class, the answers that are right, "not found", and confidently wrong
// (a place far from the one meant, or any place where none fits).
// Then the same counts on a table of misspellings written by hand the way
// people make them (tests/unit/server/data/misspellings.tsv).
//
//   build/bench/server/lookup_check [--index FILE] [--table FILE] [--show N]
#include "server/Gazetteer.h"
#include "server/GreatCircle.h"
#include "server/LookupAnswer.h"
#include "server/PlaceQuery.h"
#include "server/TextFold.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace terrabo::server;

namespace {

bool isAsciiWord(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '-';
    });
}

// One typing mistake in the letters of `s` (blanks kept), chosen by `seed`:
// a letter left out, doubled, swapped with the next, or replaced by its
// neighbour on the keyboard row; never the first letter.
std::string withTypo(const std::string& s, uint32_t seed) {
    std::vector<size_t> letters;
    for (size_t i = 1; i < s.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(s[i])))
            letters.push_back(i);
    if (letters.size() < 3)
        return s;
    const size_t at = letters[seed % letters.size()];
    std::string out = s;
    switch ((seed / 7) % 4) {
    case 0:
        out.erase(at, 1);
        break;
    case 1:
        out.insert(at, 1, out[at]);
        break;
    case 2:
        if (at + 1 < out.size() && std::isalpha(static_cast<unsigned char>(out[at + 1])) &&
            out[at] != out[at + 1])
            std::swap(out[at], out[at + 1]);
        else
            out.erase(at, 1);
        break;
    default: {
        static const std::string rows = "qwertyuiopasdfghjklzxcvbnm";
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(out[at])));
        const size_t p = rows.find(lower);
        out[at] = p == std::string::npos ? 'e' : rows[(p + 1) % rows.size()];
    }
    }
    return out;
}

struct Tally {
    int cases = 0, hits = 0, notFound = 0, wrong = 0;
    std::vector<std::string> wrongOnes;
};

struct Check {
    const Gazetteer& g;
    std::map<std::string, Tally> tally;

    // A case whose answer should be at lat/lon (within km, or its box
    // holding it); anything farther than `wrongKm` is confidently wrong.
    void expectNear(const std::string& category, const std::string& query, double lat, double lon,
                    double km, double wrongKm) {
        Tally& t = tally[category];
        ++t.cases;
        const auto found = findPlace(g, query);
        if (!found) {
            ++t.notFound;
            return;
        }
        const double d = kilometres(found->lat, found->lon, lat, lon);
        if (d <= km) {
            ++t.hits;
        } else if (d > wrongKm) {
            ++t.wrong;
            t.wrongOnes.push_back(query + " -> " + placeDetails(*found) + " (" +
                                  std::to_string(static_cast<int>(d)) + " km)");
        } else {
            ++t.hits; // near enough: a neighbour of the same name
        }
    }

    // A case with no right place: any answer that `allowed` refuses is wrong.
    template <typename Allowed>
    void expectNothingBut(const std::string& category, const std::string& query, Allowed allowed) {
        Tally& t = tally[category];
        ++t.cases;
        const auto found = findPlace(g, query);
        if (!found) {
            ++t.notFound;
        } else if (allowed(*found)) {
            ++t.hits;
        } else {
            ++t.wrong;
            t.wrongOnes.push_back(query + " -> " + placeDetails(*found));
        }
    }
};

bool boxHolds(const BoundingBox& b, double lat, double lon) {
    if (lat < b.latMin || lat > b.latMax)
        return false;
    return b.crossesAntimeridian() ? lon >= b.lonMin || lon <= b.lonMax
                                   : lon >= b.lonMin && lon <= b.lonMax;
}

// The table written by hand: class, query, lat, lon, km, the place meant.
// Right is an answer within km or a box holding the point; any other
// answer is wrong.
bool checkTable(const Gazetteer& g, const std::string& path, size_t show) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "lookup_check: cannot read %s\n", path.c_str());
        return false;
    }
    std::map<std::string, Tally> tally;
    Tally all;
    std::vector<std::string> misses;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string category, query, lat, lon, km, meant;
        std::getline(fields, category, '\t');
        std::getline(fields, query, '\t');
        std::getline(fields, lat, '\t');
        std::getline(fields, lon, '\t');
        std::getline(fields, km, '\t');
        std::getline(fields, meant, '\t');
        const auto found = findPlace(g, query);
        Tally& t = tally[category];
        ++t.cases;
        ++all.cases;
        if (!found) {
            ++t.notFound;
            ++all.notFound;
            misses.push_back("not found  " + query + " (" + meant + ")");
            continue;
        }
        const double d = kilometres(found->lat, found->lon, std::stod(lat), std::stod(lon));
        if (d <= std::stod(km) ||
            (found->bbox && boxHolds(*found->bbox, std::stod(lat), std::stod(lon)))) {
            ++t.hits;
            ++all.hits;
        } else {
            ++t.wrong;
            ++all.wrong;
            misses.push_back("wrong      " + query + " (" + meant + ") -> " + placeDetails(*found) +
                             " (" + std::to_string(static_cast<int>(d)) + " km)");
        }
    }
    std::printf("\nmisspellings written by hand (%s)\n", path.c_str());
    std::printf("%-32s %6s %6s %9s %6s\n", "class", "cases", "right", "not found", "wrong");
    for (const auto& [name, t] : tally)
        std::printf("%-32s %6d %6d %9d %6d\n", name.c_str(), t.cases, t.hits, t.notFound, t.wrong);
    std::printf("%-32s %6d %6d %9d %6d\n", "all", all.cases, all.hits, all.notFound, all.wrong);
    if (all.cases)
        std::printf("right %.1f %%, not found %.1f %%, wrong %.1f %%\n",
                    100.0 * all.hits / all.cases, 100.0 * all.notFound / all.cases,
                    100.0 * all.wrong / all.cases);
    for (size_t i = 0; i < misses.size() && i < show; ++i)
        std::printf("    %s\n", misses[i].c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string indexPath = TERRABO_GAZETTEER_INDEX;
    std::string tablePath = TERRABO_MISSPELLINGS;
    size_t show = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--index"))
            indexPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--table"))
            tablePath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--show"))
            show = static_cast<size_t>(std::atoi(argv[i + 1]));
    }
    std::string error;
    const auto loaded = Gazetteer::load(indexPath, &error);
    if (!loaded) {
        std::fprintf(stderr, "lookup_check: %s\n", error.c_str());
        return 1;
    }
    const Gazetteer& g = *loaded;
    Check check{g, {}};
    const auto places = g.places();
    const auto countries = g.countries();

    // Cities of 50,000 people and more that the lookup finds by name and
    // country, every fifth of them by size.
    std::vector<uint32_t> cities;
    for (uint32_t i = 0; i < places.size(); ++i)
        if (places[i].kind == static_cast<uint8_t>(PlaceKind::Settlement) &&
            places[i].importance >= 50'000 && places[i].country != kNoCountry)
            cities.push_back(i);
    std::stable_sort(cities.begin(), cities.end(), [&](uint32_t a, uint32_t b) {
        return places[a].importance > places[b].importance;
    });
    uint32_t seed = 1;
    for (size_t n = 0; n < cities.size(); n += 5) {
        const FoundPlace c = foundPlace(g, cities[n]);
        if (!isAsciiWord(c.name) || !isAsciiWord(c.country) || c.name.size() < 5)
            continue;
        const auto byCountry = findPlace(g, c.name + ", " + c.country);
        if (!byCountry || kilometres(byCountry->lat, byCountry->lon, c.lat, c.lon) > 10)
            continue;
        seed = seed * 1103515245u + 12345u;
        const uint32_t s = seed >> 8;
        // A mistake in the name, with the country after a blank or a comma;
        // or in the country's name.
        const std::string typoName = withTypo(c.name, s);
        // A mistake that makes another real name is no mistake to forgive.
        const std::string typoKey = foldText(typoName).value_or("");
        if (!g.exactKeys(g.placeKeys(), typoKey).empty() ||
            !g.exactKeys(g.countryKeys(), typoKey).empty())
            continue;
        check.expectNear("typo, several words",
                         s % 2 ? typoName + " " + c.country : typoName + ", " + c.country, c.lat,
                         c.lon, 30, 300);
        if (c.country.size() >= 5)
            check.expectNear("typo in the qualifier", c.name + " " + withTypo(c.country, s / 3),
                             c.lat, c.lon, 30, 300);
        check.expectNear("qualifier first", c.country + ", " + c.name, c.lat, c.lon, 30, 300);
        // The same name in a country that has no place of that name.
        const CountryRecord& other =
            countries[(places[cities[n]].country + 17 + s % 40) % countries.size()];
        const std::string otherName(g.text(other.name));
        if (otherName != c.country && isAsciiWord(otherName)) {
            const bool namesake = findPlace(g, c.name + ", " + otherName).has_value();
            if (!namesake)
                check.expectNothingBut("qualifier that does not match", c.name + " " + otherName,
                                       [&](const FoundPlace& f) { return f.country == otherName; });
        }
    }

    // One and two letters: a country only by its own name.
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a' - 1; b <= 'z'; ++b) {
            std::string lower(1, a);
            if (b >= 'a')
                lower += b;
            std::string capital = lower;
            capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
            for (const std::string& q : {lower, capital})
                check.expectNothingBut("one or two letters", q, [&](const FoundPlace& f) {
                    return f.kind != FoundPlace::Kind::Country || foldText(f.name) == foldText(q);
                });
        }
    }

    // First-level regions by their own name, where a smaller settlement
    // elsewhere has that name too: the region, or a place in it, not the
    // foreign town.
    // Smaller than any region worth its name.
    constexpr uint32_t kTown = 100'000;
    // Regions of this many people (counted twice) or more.
    constexpr uint32_t kRegionOfNote = 200'000;
    std::set<std::string> regionNames;
    for (uint32_t i = 0; i < places.size(); ++i) {
        const PlaceRecord& p = places[i];
        if (p.kind != static_cast<uint8_t>(PlaceKind::Region) || p.country == kNoCountry)
            continue;
        const FoundPlace r = foundPlace(g, i);
        if (!regionNames.insert(r.name).second || !isAsciiWord(r.name))
            continue;
        const std::string key = foldText(r.name).value_or("");
        std::vector<uint32_t> smallerForeign;
        for (const KeyRecord& k : g.exactKeys(g.placeKeys(), key)) {
            const PlaceRecord& o = places[k.target & kTargetMask];
            if (o.kind == static_cast<uint8_t>(PlaceKind::Settlement) && o.country != p.country &&
                !(k.target & kWordPrefix) && o.importance < kTown)
                smallerForeign.push_back(k.target & kTargetMask);
        }
        if (smallerForeign.empty() || p.importance < kRegionOfNote)
            continue;
        check.expectNothingBut("region by its own name", r.name, [&](const FoundPlace& f) {
            return std::none_of(smallerForeign.begin(), smallerForeign.end(), [&](uint32_t o) {
                return places[o].latE5 == std::lround(f.lat * 1e5) &&
                       places[o].lonE5 == std::lround(f.lon * 1e5);
            });
        });
    }

    // "Town Airport" with a mistake in the town: that airport or nothing.
    size_t airports = 0;
    for (uint32_t i = 0; i < places.size() && airports < 400; ++i) {
        const PlaceRecord& p = places[i];
        if (p.kind != static_cast<uint8_t>(PlaceKind::Airport) || p.importance < 20'000)
            continue;
        const FoundPlace a = foundPlace(g, i);
        const std::string suffix = " Airport";
        if (!isAsciiWord(a.name) || a.name.size() <= suffix.size() + 4 ||
            a.name.compare(a.name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        ++airports;
        seed = seed * 1103515245u + 12345u;
        const std::string town = a.name.substr(0, a.name.size() - suffix.size());
        check.expectNear("airport, exact name", a.name, a.lat, a.lon, 10, 100);
        check.expectNear("airport, typo in its town", withTypo(town, seed >> 8) + suffix, a.lat,
                         a.lon, 10, 100);
    }

    int wrong = 0;
    std::printf("%-32s %6s %6s %9s %6s\n", "class", "cases", "right", "not found", "wrong");
    for (const auto& [name, t] : check.tally) {
        std::printf("%-32s %6d %6d %9d %6d\n", name.c_str(), t.cases, t.hits, t.notFound, t.wrong);
        wrong += t.wrong;
        for (size_t i = 0; i < t.wrongOnes.size() && i < show; ++i)
            std::printf("    %s\n", t.wrongOnes[i].c_str());
    }
    std::printf("confidently wrong in all: %d\n", wrong);
    return checkTable(g, tablePath, show) ? 0 : 1;
}
