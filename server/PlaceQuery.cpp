#include "server/PlaceQuery.h"

#include "base/Utf8.h"
#include "server/FeatureNames.h"
#include "server/GreatCircle.h"
#include "server/TextFold.h"
#include "server/Typos.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

namespace terrabo::server {
namespace {

// Shorter texts are matched whole only: three letters start too many names.
constexpr size_t kMinPrefix = 4;
// A qualified name is checked record by record; this bounds the work of one
// query on a very common name.
constexpr size_t kMaxQualifiedScan = 1 << 16;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool hasControlCharacters(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && !isBlank(static_cast<char>(c))) || c == 0x7F)
            return true;
        // U+0080..U+009F
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

void skipBlanks(std::string_view& s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
}

bool readNumber(std::string_view& s, double& value) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const size_t digitsAt = !s.empty() && s.front() == '-' ? 1 : 0;
    // from_chars also reads "inf" and "nan"; a coordinate starts with a digit.
    if (s.size() <= digitsAt ||
        !(std::isdigit(static_cast<unsigned char>(s[digitsAt])) || s[digitsAt] == '.'))
        return false;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(value))
        return false;
    s.remove_prefix(static_cast<size_t>(end - s.data()));
    return true;
}

std::optional<BoundingBox> boxOf(uint8_t flags, const BoxE5& b) {
    if (!(flags & kHasBox))
        return std::nullopt;
    return BoundingBox{b.southE5 / 1e5, b.northE5 / 1e5, b.westE5 / 1e5, b.eastE5 / 1e5};
}

FoundPlace placeAt(const Gazetteer& g, uint32_t index) {
    const PlaceRecord& p = g.places()[index];
    FoundPlace found;
    found.kind = FoundPlace::Kind::Place;
    found.placeKind = static_cast<PlaceKind>(p.kind);
    found.bbox = boxOf(p.flags, p.box);
    found.lat = p.latE5 / 1e5;
    found.lon = p.lonE5 / 1e5;
    found.name = g.text(p.name);
    if (p.region != kNoRegion)
        found.region = g.text(g.regions()[p.region].name);
    if (p.country != kNoCountry)
        found.country = g.text(g.countries()[p.country].name);
    return found;
}

FoundPlace countryAt(const Gazetteer& g, uint32_t index) {
    const CountryRecord& c = g.countries()[index];
    FoundPlace found;
    found.kind = FoundPlace::Kind::Country;
    found.placeKind = PlaceKind::Country;
    found.bbox = boxOf(c.flags, c.box);
    found.lat = c.latE5 / 1e5;
    found.lon = c.lonE5 / 1e5;
    found.name = g.text(c.name);
    found.country = found.name;
    found.areaKm2 = c.areaKm2;
    return found;
}

struct Qualifier {
    std::string key;
    std::vector<uint16_t> countries;
};

class QualifierFilter {
  public:
    QualifierFilter(const Gazetteer& g, std::vector<std::string> keys) : g_(g) {
        for (std::string& key : keys) {
            Qualifier q{std::move(key), {}};
            for (const KeyRecord& k : g.exactKeys(g.countryKeys(), q.key))
                q.countries.push_back(static_cast<uint16_t>(k.target & kTargetMask));
            qualifiers_.push_back(std::move(q));
        }
    }

    bool accepts(const PlaceRecord& p) const {
        for (const Qualifier& q : qualifiers_) {
            const bool country =
                p.country != kNoCountry &&
                std::find(q.countries.begin(), q.countries.end(), p.country) != q.countries.end();
            bool region = false;
            if (!country && p.region != kNoRegion) {
                const RegionRecord& r = g_.regions()[p.region];
                region = g_.text(r.key) == q.key || g_.text(r.codeKey) == q.key;
            }
            // "Lake Baikal, lake, Russia": the answer's own details find it again.
            const bool kind = !country && !region && !q.key.empty() &&
                              placeKindName(static_cast<PlaceKind>(p.kind)) == q.key;
            if (!country && !region && !kind)
                return false;
        }
        return true;
    }

  private:
    const Gazetteer& g_;
    std::vector<Qualifier> qualifiers_;
};

// Whole names come before first-words keys within one key's records.
std::span<const KeyRecord> wholeNames(std::span<const KeyRecord> keys) {
    const auto end = std::partition_point(
        keys.begin(), keys.end(), [](const KeyRecord& k) { return !(k.target & kWordPrefix); });
    return {keys.begin(), end};
}

std::span<const KeyRecord> firstWords(std::span<const KeyRecord> keys) {
    return keys.subspan(wholeNames(keys).size());
}

bool isKind(const PlaceRecord& p, PlaceKind kind) {
    return p.kind == static_cast<uint8_t>(kind);
}

// The size from which a town, not a water or region named after it, is what
// its name typed alone means.
constexpr uint32_t kTown = 5000;
// Towns of one name compared by their size, best known first.
constexpr size_t kTownsWeighed = 8;
// What the index gives a large airport.
constexpr uint32_t kLargeAirport = 200'000;
// A river yields to a city of its name only.
constexpr uint32_t kCity = 50'000;

bool isWaterOrRegion(const PlaceRecord& p) {
    switch (static_cast<PlaceKind>(p.kind)) {
    case PlaceKind::Ocean:
    case PlaceKind::Sea:
    case PlaceKind::Gulf:
    case PlaceKind::Bay:
    case PlaceKind::Strait:
    case PlaceKind::Lake:
    case PlaceKind::Reservoir:
    case PlaceKind::River:
    case PlaceKind::Region:
        return true;
    default:
        return false;
    }
}

// A settlement whose own name (not an alternate) is the key.
bool ownNamedTown(const Gazetteer& g, const KeyRecord& k) {
    const PlaceRecord& p = g.places()[k.target & kTargetMask];
    return !(k.target & (kAlternateName | kWordPrefix)) && isKind(p, PlaceKind::Settlement) &&
           p.importance >= kTown;
}

// The place a name answers among `keys` (best first) that `accepts` lets
// through: no airport unless the text asks for one or only airports bear
// the name ("Frankfurt, Germany" is the city); and a town of that very name
// before a lake or region that bears it only without its generic word
// ("Winnipeg" is the city, "Lake Winnipeg" the lake).
template <typename Accepts>
std::optional<size_t> bestNamed(const Gazetteer& g, std::span<const KeyRecord> keys,
                                std::string_view key, bool airportAsked, Accepts accepts) {
    std::optional<size_t> best, airport;
    for (size_t at = 0; at < keys.size() && at < kMaxQualifiedScan; ++at) {
        const PlaceRecord& p = g.places()[keys[at].target & kTargetMask];
        if (!accepts(p))
            continue;
        if (isKind(p, PlaceKind::Airport) && !airportAsked) {
            if (!airport)
                airport = at;
            continue;
        }
        best = at;
        break;
    }
    if (!best)
        return airport;
    const PlaceRecord& p = g.places()[keys[*best].target & kTargetMask];
    // A hamlet does not take a large airport's name ("LaGuardia").
    if (airport && isKind(p, PlaceKind::Settlement) && p.importance < kTown &&
        g.places()[keys[*airport].target & kTargetMask].importance >= kLargeAirport)
        return airport;
    const auto namedSo = [&](const PlaceRecord& q) {
        return foldText(g.text(q.name)).value_or("") == key;
    };
    // A river's name lacks its generic word: "Columbia" is the city.
    if (isKind(p, PlaceKind::River) && namedSo(p))
        for (size_t i = *best + 1; i < keys.size() && i < kMaxQualifiedScan; ++i) {
            const PlaceRecord& q = g.places()[keys[i].target & kTargetMask];
            if (accepts(q) && ownNamedTown(g, keys[i]) && q.importance >= kCity)
                return i;
        }
    // Of the towns of that name, the largest: its alternate names count as
    // much as its own here ("Geneva" is Genève before Geneva, Illinois).
    if (isWaterOrRegion(p) && !namedSo(p)) {
        std::optional<size_t> town;
        size_t towns = 0;
        for (size_t i = *best + 1; i < keys.size() && i < kMaxQualifiedScan; ++i) {
            const PlaceRecord& q = g.places()[keys[i].target & kTargetMask];
            if (!accepts(q) || (keys[i].target & kWordPrefix))
                continue;
            // A region of that very name before a region named so without
            // its generic word, a water before a water.
            if (isWaterOrRegion(q) && namedSo(q) &&
                isKind(q, PlaceKind::Region) == isKind(p, PlaceKind::Region))
                return town ? town : i;
            if (!isKind(q, PlaceKind::Settlement) || q.importance < kTown)
                continue;
            if (!town || q.importance > g.places()[keys[*town].target & kTargetMask].importance)
                town = i;
            if (++towns == kTownsWeighed)
                break;
        }
        if (town)
            return town;
    }
    return best;
}

bool acceptsAll(const PlaceRecord&) {
    return true;
}

bool isUpperCode(std::string_view text, size_t minLength, size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string_view trimmed(std::string_view s) {
    skipBlanks(s);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<FoundPlace> countryByCode(const Gazetteer& g, const std::string& key) {
    for (const KeyRecord& k : g.exactKeys(g.countryKeys(), key))
        return countryAt(g, k.target & kTargetMask);
    return std::nullopt;
}

// A code typed in capitals: "FRA" and "DE" are countries, "JFK" and "EGLL"
// airports. A well-known place of that name still wins over a two-letter
// country code ("LA").
std::optional<FoundPlace> findCode(const Gazetteer& g, std::string_view typed,
                                   const std::string& key) {
    constexpr uint32_t kKnownByTwoLetters = 100'000;
    if (isUpperCode(typed, 2, 2)) {
        const auto exact = wholeNames(g.exactKeys(g.placeKeys(), key));
        if (!exact.empty() && g.score(exact.front()) >= kKnownByTwoLetters)
            return placeAt(g, exact.front().target & kTargetMask);
        return countryByCode(g, key);
    }
    if (isUpperCode(typed, 3, 3))
        if (auto country = countryByCode(g, key))
            return country;
    if (isUpperCode(typed, 3, 4)) {
        const auto code = g.exactKeys(g.placeKeys(), kCodeMark + key);
        if (!code.empty())
            return placeAt(g, code.front().target & kTargetMask);
    }
    return std::nullopt;
}

// "Lake Titicaca" for "Lago Titicaca", "Everest mountain": the rest of the
// text names a feature of the kind its generic word says; "JFK Airport" an
// airport by its code.
std::optional<FoundPlace> findWithoutGenericWord(const Gazetteer& g, std::string_view typed) {
    // "JFK Airport": a code and nothing but the generic word.
    constexpr std::string_view kAirportAfterCode[] = {"airport", "internationalairport", "airfield",
                                                      "airbase", "aerodrome"};
    if (const size_t blank = typed.find(' '); blank != std::string_view::npos) {
        const std::string code = foldText(typed.substr(0, blank)).value_or("");
        const std::string rest = foldText(typed.substr(blank + 1)).value_or("");
        if (code.size() >= 3 && code.size() <= 4 &&
            std::find(std::begin(kAirportAfterCode), std::end(kAirportAfterCode), rest) !=
                std::end(kAirportAfterCode))
            for (const KeyRecord& k : g.exactKeys(g.placeKeys(), kCodeMark + code))
                return placeAt(g, k.target & kTargetMask);
    }
    const auto generic = withoutGenericWord(typed);
    if (!generic)
        return std::nullopt;
    for (const KeyRecord& k : wholeNames(g.exactKeys(g.placeKeys(), generic->rest))) {
        const uint32_t index = k.target & kTargetMask;
        if (generic->kinds & kindBit(static_cast<PlaceKind>(g.places()[index].kind)))
            return placeAt(g, index);
    }
    return std::nullopt;
}

constexpr std::string_view kAirportWord = "airport";

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Words that say what a place is rather than which: a mistake is not looked
// for in them.
constexpr std::string_view kGenericWords[] = {
    "airport", "airfield", "airbase", "air",  "base",          "force",    "army",
    "field",   "station",  "naval",   "intl", "international", "regional",
};

// Mistakes are counted in each word: a name of several words takes the edits
// its words take, at least one ("Kadena Air Base" is not "Kamina Airbase").
int wordBudget(std::string_view typed) {
    int budget = 0;
    size_t start = 0;
    for (size_t i = 0; i <= typed.size(); ++i) {
        if (i < typed.size() && !isBlank(typed[i]) && typed[i] != '-')
            continue;
        const std::string word = foldText(typed.substr(start, i - start)).value_or("");
        start = i + 1;
        if (std::find(std::begin(kGenericWords), std::end(kGenericWords), word) ==
            std::end(kGenericWords))
            budget += typoBudget(word.size());
    }
    return std::max(budget, 1);
}

// Spelling by ear forgives what it changes, but a text whose typed edits
// are beyond the budget must be the name by ear with an edit to spare:
// "Londxnderyyq" is not Londonderry.
bool withinBudget(int byEar, int typed, int allowed) {
    return byEar <= allowed && (typed <= allowed || (byEar < allowed && typed <= allowed + 2));
}

// How a correction ranks: fewer edits by ear, then fewer as typed, then the
// more important ("Tongzhhou" is Tongzhou, not Yongzhou).
struct Correction {
    int distance = INT32_MAX;
    int typed = INT32_MAX;
    uint64_t score = 0;
    uint32_t index = UINT32_MAX; // in places() or countries()
    bool country = false;

    bool found() const { return index != UINT32_MAX; }
    bool betterThan(const Correction& o) const {
        if (distance != o.distance)
            return distance < o.distance;
        if (typed != o.typed)
            return typed < o.typed;
        return score > o.score;
    }
};

// A misspelt name: the corrected names within its budget of edits (counted
// by ear, so "Karakas" is one with "Caracas"), each answered as that name
// would be. With a filter, only places it accepts, and no countries. "X
// Airport" is that airport's name: its mistakes are counted in X alone, and
// only another airport's name answers it, so "Anaa Airport" never becomes
// "Anfa Airport". An airport answers a text that does not ask for one only
// when nothing else is that close.
std::optional<FoundPlace> findTypo(const Gazetteer& g, const std::string& name,
                                   std::string_view typed,
                                   const QualifierFilter* filter = nullptr) {
    const bool airport = endsWith(name, kAirportWord) && name.size() > kAirportWord.size();
    const bool airportAsked = airport || namesAirport(typed);
    const size_t ownLetters = airport ? name.size() - kAirportWord.size() : name.size();
    const int budget = std::min(typoBudget(ownLetters), wordBudget(typed));
    if (typoBudget(ownLetters) == 0 || g.typoKeys().empty() ||
        !std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    const auto typos = g.typoKeys();
    Correction best, bestAirport;
    std::vector<std::string_view> tried;
    for (const std::string& variant : typoVariants(name, budget)) {
        const uint32_t hash = typoHash(variant);
        auto it = std::lower_bound(typos.begin(), typos.end(), hash,
                                   [](const TypoRecord& t, uint32_t h) { return t.hash < h; });
        for (; it != typos.end() && it->hash == hash; ++it) {
            const bool country = it->key & kTypoCountry;
            const uint32_t ref = it->key & ~kTypoCountry;
            if (country && (filter || airport))
                continue;
            const KeyRecord& k = country ? g.countryKeys()[ref] : g.placeKeys()[ref];
            const std::string_view candidate = g.text(k.key);
            if (candidate == name || (airport && !endsWith(candidate, kAirportWord)))
                continue;
            if (std::find(tried.begin(), tried.end(), candidate) != tried.end() && !country)
                continue;
            if (!country)
                tried.push_back(candidate);
            const size_t candidateLetters =
                airport ? candidate.size() - kAirportWord.size() : candidate.size();
            const int allowed = std::min(budget, typoBudget(candidateLetters));
            Correction c;
            c.distance = typoDistance(name, candidate, allowed);
            c.typed = editDistance(name, candidate, allowed + 2);
            if (!withinBudget(c.distance, c.typed, allowed))
                continue;
            if (country) {
                // Countries before places of the same distance.
                c.score = uint64_t{1} << 40;
                c.index = k.target & kTargetMask;
                c.country = true;
                if (c.betterThan(best))
                    best = c;
                continue;
            }
            // The corrected name answers as it would typed right.
            const auto keys = wholeNames(g.exactKeys(g.placeKeys(), candidate));
            const auto at = bestNamed(g, keys, candidate, airportAsked, [&](const PlaceRecord& p) {
                return (!filter || filter->accepts(p)) &&
                       (!airport || isKind(p, PlaceKind::Airport));
            });
            if (!at)
                continue;
            c.index = keys[*at].target & kTargetMask;
            c.score = g.score(keys[*at]);
            Correction& slot = isKind(g.places()[c.index], PlaceKind::Airport) && !airportAsked
                                   ? bestAirport
                                   : best;
            if (c.betterThan(slot))
                slot = c;
        }
    }
    if (!best.found())
        best = bestAirport;
    if (!best.found())
        return std::nullopt;
    return best.country ? countryAt(g, best.index) : placeAt(g, best.index);
}

// A country's name typed with one mistake ("Germny"): its own key, or the
// text unchanged when no country is that close.
std::string countryKeyWithTypo(const Gazetteer& g, const std::string& key) {
    if (!g.exactKeys(g.countryKeys(), key).empty() || typoBudget(key.size()) == 0)
        return key;
    const auto typos = g.typoKeys();
    for (const std::string& variant : typoVariants(key, 1)) {
        const uint32_t hash = typoHash(variant);
        auto it = std::lower_bound(typos.begin(), typos.end(), hash,
                                   [](const TypoRecord& t, uint32_t h) { return t.hash < h; });
        for (; it != typos.end() && it->hash == hash; ++it) {
            if (!(it->key & kTypoCountry))
                continue;
            const std::string_view candidate = g.text(g.countryKeys()[it->key & ~kTypoCountry].key);
            if (candidate != key &&
                withinBudget(typoDistance(key, candidate, 1), editDistance(key, candidate, 3), 1))
                return std::string(candidate);
        }
    }
    return key;
}

bool namesCountryOrRegion(const Gazetteer& g, const std::string& key) {
    for (const KeyRecord& k : g.exactKeys(g.countryKeys(), key))
        if (!(k.target & kQualifierOnly))
            return true;
    for (const RegionRecord& r : g.regions())
        if (g.text(r.key) == key)
            return true;
    return false;
}

// A corrected answer this far from the place that bears the name exactly is
// another place altogether, on another continent.
constexpr double kContinentKm = 3000;

std::optional<FoundPlace> findQualifiedExactly(const Gazetteer& g, const std::string& name,
                                               std::string_view typed,
                                               std::vector<std::string> qualifiers) {
    const QualifierFilter filter(g, std::move(qualifiers));
    const bool airportAsked = namesAirport(typed);
    const auto accepts = [&](const PlaceRecord& p) { return filter.accepts(p); };
    const auto keys = g.exactKeys(g.placeKeys(), name);
    // Whole names first, each part best first; first words only from 4 letters.
    const auto candidates = name.size() >= kMinPrefix ? keys : wholeNames(keys);
    if (const auto at = bestNamed(g, candidates, name, airportAsked, accepts))
        return placeAt(g, candidates[*at].target & kTargetMask);
    const std::string loose = looseKey(typed);
    if (!loose.empty() && loose != name) {
        const auto looseKeys = wholeNames(g.exactKeys(g.placeKeys(), loose));
        if (const auto at = bestNamed(g, looseKeys, loose, airportAsked, accepts))
            return placeAt(g, looseKeys[*at].target & kTargetMask);
    }
    // "Madird, Spain": a mistake in the name, within the qualifiers only;
    // never a place a continent away from one of that very name.
    auto typo = findTypo(g, name, typed, &filter);
    const auto exact = wholeNames(keys);
    if (typo && !exact.empty()) {
        const PlaceRecord& namesake = g.places()[exact.front().target & kTargetMask];
        if (kilometres(typo->lat, typo->lon, namesake.latE5 / 1e5, namesake.lonE5 / 1e5) >
            kContinentKm)
            return std::nullopt;
    }
    return typo;
}

std::optional<FoundPlace> findQualified(const Gazetteer& g, const std::string& name,
                                        std::string_view typed,
                                        std::vector<std::string> qualifiers) {
    if (auto found = findQualifiedExactly(g, name, typed, qualifiers))
        return found;
    // "Madrid, Spian": a mistake in a country's name.
    bool corrected = false;
    for (std::string& q : qualifiers) {
        std::string key = countryKeyWithTypo(g, q);
        corrected = corrected || key != q;
        q = std::move(key);
    }
    if (!corrected)
        return std::nullopt;
    return findQualifiedExactly(g, name, typed, std::move(qualifiers));
}

// "Japan, Osaka": the place after its country or region.
std::optional<FoundPlace> findQualifierFirst(const Gazetteer& g, const std::string& first,
                                             const std::vector<std::string>& rest,
                                             std::string_view typedRest) {
    if (rest.size() != 1 || !namesCountryOrRegion(g, countryKeyWithTypo(g, first)))
        return std::nullopt;
    return findQualified(g, rest.front(), typedRest, {first});
}

std::vector<std::string_view> blankSeparatedWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// "Paris France", "Springfield Illinois", "Portland OR": the last words
// name a country or a region (by name, or by code when typed in capitals),
// and the words before them a place there.
std::optional<FoundPlace> findTrailingQualifier(const Gazetteer& g, std::string_view typed,
                                                bool& qualified) {
    const std::vector<std::string_view> words = blankSeparatedWords(typed);
    for (size_t n = 1; n <= 3 && n < words.size(); ++n) {
        const std::string_view tail(words[words.size() - n].data(),
                                    words.back().data() + words.back().size() -
                                        words[words.size() - n].data());
        const std::string typedTail = foldText(tail).value_or("");
        const auto qualifiesAsIs = [&](const std::string& key) {
            bool yes = isUpperCode(tail, 2, 3);
            for (const KeyRecord& k : g.exactKeys(g.countryKeys(), key))
                yes = yes || !(k.target & kQualifierOnly);
            for (const KeyRecord& k : wholeNames(g.exactKeys(g.placeKeys(), key)))
                yes = yes || g.places()[k.target & kTargetMask].kind ==
                                 static_cast<uint8_t>(PlaceKind::Region);
            for (size_t i = 0; !yes && i < g.regions().size(); ++i)
                yes = g.text(g.regions()[i].key) == key;
            return yes;
        };
        std::string tailKey = typedTail;
        const bool exactly = qualifiesAsIs(tailKey);
        if (!exactly) {
            // "Berlin Germny": a country's name with one mistake.
            tailKey = countryKeyWithTypo(g, typedTail);
            if (tailKey == typedTail || !qualifiesAsIs(tailKey))
                continue;
        }
        // Only a tail that surely names a country or region rules out a
        // guess elsewhere.
        qualified = qualified || exactly;
        const std::string_view head(words.front().data(), words[words.size() - n - 1].data() +
                                                              words[words.size() - n - 1].size() -
                                                              words.front().data());
        const std::string headKey = foldText(head).value_or("");
        if (auto found = findQualified(g, headKey, head, {tailKey}))
            return found;
    }
    return std::nullopt;
}

std::optional<FoundPlace> findUnqualified(const Gazetteer& g, std::string_view typed,
                                          const std::string& name) {
    typed = trimmed(typed);
    if (auto code = findCode(g, typed, name))
        return code;
    const bool airportAsked = namesAirport(typed);
    const auto keys = g.exactKeys(g.placeKeys(), name);
    const auto exact = wholeNames(keys);
    // One or two letters not typed as a code ("de", "Us") are no country's
    // code or other name: only a country called just that.
    const bool tooShortForCodes = name.size() <= 2;
    auto countries = g.exactKeys(g.countryKeys(), name);
    if (tooShortForCodes)
        countries = {};
    for (const KeyRecord& k : countries) {
        if (k.target & kQualifierOnly)
            continue;
        // "Columbia": the town, before Colombia's name in Romanian.
        if ((k.target & kForeignName) &&
            std::any_of(exact.begin(), exact.end(),
                        [&](const KeyRecord& e) { return ownNamedTown(g, e); }))
            continue;
        return countryAt(g, k.target & kTargetMask);
    }
    if (const auto at = bestNamed(g, exact, name, airportAsked, acceptsAll))
        return placeAt(g, exact[*at].target & kTargetMask);
    // "St Germain Laye", "Jerez Frontera": the name with its particles
    // written out, abbreviated or left out.
    const std::string loose = looseKey(typed);
    const auto looseKeys = loose.empty() || loose == name
                               ? std::span<const KeyRecord>()
                               : wholeNames(g.exactKeys(g.placeKeys(), loose));
    if (const auto at = bestNamed(g, looseKeys, loose, airportAsked, acceptsAll))
        return placeAt(g, looseKeys[*at].target & kTargetMask);
    // A bare code ("DEU" typed otherwise) yields to a place of that name, but not to prefixes.
    for (const KeyRecord& k : countries)
        return countryAt(g, k.target & kTargetMask);
    if (auto found = findWithoutGenericWord(g, typed))
        return found;
    // "Berln Germany": the last words name a country or region. When nothing
    // of that name lies there, a guess elsewhere would be a place thousands of
    // kilometres away: not found.
    bool qualified = false;
    if (auto found = findTrailingQualifier(g, typed, qualified))
        return found;
    if (qualified)
        return std::nullopt;
    // The first words of a name, never a part of a word: "Nile" is not the
    // start of "Niles".
    if (const auto prefix = firstWords(keys); !prefix.empty() && name.size() >= kMinPrefix)
        if (const auto at = bestNamed(g, prefix, name, airportAsked, acceptsAll))
            return placeAt(g, prefix[*at].target & kTargetMask);
    if (auto found = findTypo(g, name, typed))
        return found;
    if (!looseKeys.empty() || loose.empty() || loose == name)
        return std::nullopt;
    return findTypo(g, loose, typed);
}

// "Flughafen Frankfurt", "Aeropuerto de Madrid", "Osaka Kansai Airport",
// "Paris CDG": an airport asked for in another order, or by its code after
// its town. Tried when the text as typed finds nothing.
std::optional<FoundPlace> findAirportOtherwise(const Gazetteer& g, std::string_view typed) {
    const std::vector<std::string_view> words = blankSeparatedWords(typed);
    if (words.size() < 2)
        return std::nullopt;
    if (isUpperCode(words.back(), 3, 4)) {
        const std::string code = foldText(words.back()).value_or("");
        for (const KeyRecord& k : g.exactKeys(g.placeKeys(), kCodeMark + code))
            return placeAt(g, k.target & kTargetMask);
    }
    if (!namesAirport(typed))
        return std::nullopt;
    std::vector<std::string_view> core;
    size_t coreBeforeAirport = 0;
    bool airportSeen = false;
    for (const std::string_view w : words) {
        airportSeen = airportSeen || namesAirport(w);
        const std::string folded = foldText(w).value_or("");
        if (namesAirport(w) || folded == "air" || folded == "base" || folded == "de" ||
            folded == "del" || folded == "di" || folded == "du" || folded == "of" ||
            folded == "international" || folded == "intl")
            continue;
        core.push_back(w);
        coreBeforeAirport += airportSeen ? 0 : 1;
    }
    if (core.empty() || core.size() == words.size())
        return std::nullopt;
    // The core words in their order, then without the first or the last one
    // ("Heathrow Airport London", "Osaka Kansai Airport").
    const auto tryWords = [&](size_t begin, size_t end) -> std::optional<FoundPlace> {
        std::string text;
        for (size_t i = begin; i < end; ++i)
            text += std::string(core[i]) + " ";
        text += "Airport";
        const std::string key = foldText(text).value_or("");
        if (key.empty())
            return std::nullopt;
        auto found = findUnqualified(g, text, key);
        if (found && found->placeKind != PlaceKind::Airport)
            return std::nullopt;
        return found;
    };
    // "Heathrow Airport London": the words before the airport's generic word
    // name it, those after are its town.
    if (coreBeforeAirport > 0 && coreBeforeAirport < core.size())
        if (auto found = tryWords(0, coreBeforeAirport))
            return found;
    if (auto found = tryWords(0, core.size()))
        return found;
    if (core.size() < 2)
        return std::nullopt;
    if (auto found = tryWords(1, core.size()))
        return found;
    return tryWords(0, core.size() - 1);
}

} // namespace

FoundPlace foundPlace(const Gazetteer& g, uint32_t placeIndex) {
    return placeAt(g, placeIndex);
}

FoundPlace foundCountry(const Gazetteer& g, uint32_t countryIndex) {
    return countryAt(g, countryIndex);
}

std::string_view placeKindName(PlaceKind kind) {
    static constexpr std::string_view kNames[kPlaceKindCount] = {
        "",       "region",  "",          "ocean", "sea",       "gulf",   "bay",    "strait",
        "range",  "peak",    "volcano",   "lake",  "reservoir", "river",  "island", "islands",
        "desert", "plateau", "peninsula", "plain", "basin",     "valley", "delta",  "continent",
        "area",   "park",    "airport",   "cape",  "waterfall", "playa",
    };
    const auto i = static_cast<size_t>(kind);
    return i < kPlaceKindCount ? kNames[i] : std::string_view();
}

std::optional<std::pair<double, double>> parseCoordinates(std::string_view text) {
    std::string_view s = text;
    skipBlanks(s);
    double lat, lon;
    if (!readNumber(s, lat))
        return std::nullopt;
    const size_t before = s.size();
    skipBlanks(s);
    const bool blankSeparated = s.size() != before;
    if (!s.empty() && (s.front() == ',' || s.front() == ';')) {
        s.remove_prefix(1);
        skipBlanks(s);
    } else if (!blankSeparated) {
        return std::nullopt;
    }
    if (!readNumber(s, lon))
        return std::nullopt;
    skipBlanks(s);
    if (!s.empty())
        return std::nullopt;
    return std::pair{lat, lon};
}

bool isQueryText(std::string_view text) {
    return text.size() <= kMaxQueryBytes && utf8::isValid(text) && !hasControlCharacters(text);
}

std::optional<FoundPlace> findPlace(const Gazetteer& g, std::string_view text) {
    if (!isQueryText(text))
        return std::nullopt;

    if (const auto coordinates = parseCoordinates(text)) {
        const auto [lat, lon] = *coordinates;
        if (std::abs(lat) > 90 || std::abs(lon) > 180)
            return std::nullopt;
        FoundPlace found;
        found.kind = FoundPlace::Kind::Coordinates;
        found.lat = lat;
        found.lon = lon;
        return found;
    }

    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(foldText(text.substr(start, comma - start)).value_or(""));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    const std::string name = std::move(parts.front());
    if (name.empty())
        return std::nullopt;
    std::vector<std::string> qualifiers;
    for (size_t i = 1; i < parts.size(); ++i)
        if (!parts[i].empty())
            qualifiers.push_back(std::move(parts[i]));
    const std::string_view typedName = text.substr(0, text.find(','));
    if (qualifiers.empty()) {
        if (auto found = findUnqualified(g, text, name))
            return found;
        return findAirportOtherwise(g, trimmed(text));
    }
    if (auto found = findQualified(g, name, typedName, qualifiers))
        return found;
    // The text after the first comma, when it is the only other part.
    const size_t comma = text.find(',');
    std::string_view rest = text.substr(comma + 1);
    if (const size_t more = rest.find(','); more != std::string_view::npos)
        rest = rest.substr(0, more);
    return findQualifierFirst(g, name, qualifiers, rest);
}

} // namespace terrabo::server
