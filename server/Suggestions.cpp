#include "server/Suggestions.h"

#include "server/JsonText.h"
#include "server/LookupAnswer.h"
#include "server/TextFold.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace terrabo::server {
namespace {

// Suggestions start at two letters: one starts too many names to mean any.
constexpr size_t kMinKey = 2;
// A mistake is forgiven from the fourth letter on, in texts no longer than
// names are: each letter costs some fifty more range searches.
constexpr size_t kMinTypoKey = 4;
constexpr size_t kMaxTypoKey = 20;
// A name reached through a typing mistake ranks this many times lower, and
// only a place this well known is worth the guess; a mistake is sought in
// texts of this length and more only, shorter ones start too many names.
constexpr uint64_t kTypoWeight = 1000;
constexpr uint32_t kMinTypoScore = 2000;
constexpr size_t kMinTypoVariant = 4;
constexpr uint64_t kWellKnown = 100'000;
// A country found by a name in another language ranks this many times lower:
// there are dozens of them, each starting texts that mean something else.
constexpr uint64_t kForeignNameWeight = 100;
// Bounds on the work of one request: keys taken from one range, and
// candidates whose labels are checked.
constexpr size_t kMaxKeysPerRange = 400;
constexpr size_t kMaxChecked = 64;
// A country ranks as its settlements would together, like a region does.
constexpr uint64_t kCountryWeight = 2;

constexpr uint64_t kCountryFlag = uint64_t{1} << 32;
constexpr uint64_t kAirportWeight = 10;
// Places of one name shown together before the next name's.
constexpr size_t kPerName = 3;

struct Candidates {
    std::unordered_map<uint64_t, uint64_t> scores; // place index, or kCountryFlag | country

    void add(uint64_t id, uint64_t score) {
        auto [it, inserted] = scores.try_emplace(id, score);
        if (!inserted)
            it->second = std::max(it->second, score);
    }
};

// The best keys of a range, best first, each place once: the range is split
// around its best key again and again.
template <typename Best, typename Score>
void takeBest(std::span<const KeyRecord> all, std::span<const KeyRecord> range, size_t places,
              Best best, Score score, uint64_t divisor, Candidates& out) {
    if (range.empty())
        return;
    const size_t offset = static_cast<size_t>(range.data() - all.data());
    struct Part {
        uint64_t score;
        size_t begin, end, at;
        bool operator<(const Part& o) const { return score < o.score; }
    };
    std::priority_queue<Part> parts;
    const auto push = [&](size_t begin, size_t end) {
        if (begin >= end)
            return;
        const size_t at = best(begin, end);
        parts.push({score(all[at]), begin, end, at});
    };
    push(offset, offset + range.size());
    std::vector<uint32_t> seen;
    for (size_t taken = 0; !parts.empty() && seen.size() < places && taken < kMaxKeysPerRange;
         ++taken) {
        const Part part = parts.top();
        parts.pop();
        const uint32_t place = all[part.at].target & kTargetMask;
        if (std::find(seen.begin(), seen.end(), place) == seen.end()) {
            seen.push_back(place);
            out.add(place, part.score / divisor);
        }
        push(part.begin, part.at);
        push(part.at + 1, part.end);
    }
}

bool isPlainKey(std::string_view key) {
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The texts one typing mistake away from `key` that are not simply `key`
// typed further or less far: a letter left out, one too many, one wrong, two
// swapped, anywhere but after the last letter.
std::vector<std::string> oneEditAway(const std::string& key) {
    std::vector<std::string> out;
    const size_t n = key.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        std::string v = key;
        v.erase(i, 1);
        out.push_back(std::move(v));
        v = key;
        std::swap(v[i], v[i + 1]);
        if (v != key)
            out.push_back(std::move(v));
    }
    for (size_t i = 0; i < n; ++i)
        for (char c = 'a'; c <= 'z'; ++c) {
            if (c != key[i]) {
                std::string v = key;
                v[i] = c;
                out.push_back(std::move(v));
            }
            std::string v = key;
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), c);
            out.push_back(std::move(v));
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool samePlace(const FoundPlace& a, const FoundPlace& b) {
    return a.kind == b.kind && a.placeKind == b.placeKind && a.name == b.name && a.lat == b.lat &&
           a.lon == b.lon;
}

} // namespace

namespace {
// Keys sort by these first: a key's first two bytes (0 for a missing one).
uint32_t firstTwoBytes(std::string_view key) {
    const auto byte = [&](size_t i) {
        return i < key.size() ? static_cast<unsigned char>(key[i]) : 0u;
    };
    return byte(0) << 8 | byte(1);
}
} // namespace

Suggester::Suggester(const Gazetteer& g) : g_(g), countryScores_(g.countries().size(), 0) {
    const auto keys = g.placeKeys();
    firstTwo_.assign(65537, static_cast<uint32_t>(keys.size()));
    for (size_t i = keys.size(); i-- > 0;)
        firstTwo_[firstTwoBytes(g.text(keys[i].key))] = static_cast<uint32_t>(i);
    for (size_t c = 65536; c-- > 0;)
        firstTwo_[c] = std::min(firstTwo_[c], firstTwo_[c + 1]);
    for (const PlaceRecord& p : g.places())
        if (p.country != kNoCountry && p.kind == static_cast<uint8_t>(PlaceKind::Settlement))
            countryScores_[p.country] +=
                uint64_t{p.importance} * kCountryWeight / (p.flags & kCapital ? kCapitalWeight : 1);
}

std::span<const KeyRecord> Suggester::placeKeysStarting(std::string_view key) const {
    const auto keys = g_.placeKeys();
    if (key.size() < 2)
        return g_.prefixKeys(keys, key);
    const uint32_t code = firstTwoBytes(key);
    const auto within = keys.subspan(firstTwo_[code], firstTwo_[code + 1] - firstTwo_[code]);
    return g_.prefixKeys(within, key);
}

std::vector<uint64_t> Suggester::rank(const std::unordered_map<uint64_t, uint64_t>& scores,
                                      bool namesakes) const {
    std::vector<std::pair<uint64_t, uint64_t>> ranked;
    for (auto [id, score] : scores) {
        // An airport is asked for by its name or its code, seldom by the
        // start of its town's.
        if (!(id & kCountryFlag) &&
            g_.places()[id].kind == static_cast<uint8_t>(PlaceKind::Airport))
            score /= kAirportWeight;
        ranked.emplace_back(id, score);
    }
    const auto byScore = [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    std::sort(ranked.begin(), ranked.end(), byScore);
    const auto nameOf = [&](uint64_t id) {
        return foldText(id & kCountryFlag ? g_.text(g_.countries()[id & ~kCountryFlag].name)
                                          : g_.text(g_.places()[id].name))
            .value_or("");
    };
    // The best place's largest namesake comes along: "Par" shows which Paris.
    if (namesakes && !ranked.empty() && !(ranked.front().first & kCountryFlag)) {
        const uint64_t best = ranked.front().first;
        for (const KeyRecord& k : g_.exactKeys(g_.placeKeys(), nameOf(best))) {
            const uint32_t other = k.target & kTargetMask;
            if ((k.target & (kAlternateName | kWordPrefix)) || other == best ||
                g_.places()[other].kind != g_.places()[best].kind)
                continue;
            if (std::none_of(ranked.begin(), ranked.end(),
                             [&](const auto& r) { return r.first == other; }))
                ranked.emplace_back(other, g_.score(k));
            break;
        }
    }
    // Places of one name together, the names in the order of their places'
    // importance added up ("Spring": the Springfields), a few of each first.
    std::unordered_map<std::string, uint64_t> nameScores;
    std::vector<std::string> names;
    for (const auto& [id, score] : ranked) {
        names.push_back(nameOf(id));
        nameScores[names.back()] += score;
    }
    std::vector<size_t> order(ranked.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const uint64_t sa = nameScores[names[a]], sb = nameScores[names[b]];
        if (sa != sb)
            return sa > sb;
        if (names[a] != names[b])
            return names[a] < names[b];
        return byScore(ranked[a], ranked[b]);
    });
    std::vector<uint64_t> first, later;
    std::unordered_map<std::string, size_t> shown;
    for (const size_t i : order)
        (++shown[names[i]] <= kPerName ? first : later).push_back(ranked[i].first);
    first.insert(first.end(), later.begin(), later.end());
    return first;
}

std::vector<Suggestion> Suggester::suggest(std::string_view text, size_t limit) const {
    std::vector<Suggestion> out;
    limit = std::clamp<size_t>(limit, 1, kMaxSuggestions);
    if (!isQueryText(text) || parseCoordinates(text))
        return out;
    // What comes after a comma narrows the list down by region or country
    // ("Paris, Tex"), each part the start of one of those names.
    std::vector<std::string> qualifiers;
    const size_t comma = text.find(',');
    std::string key = foldText(text.substr(0, comma)).value_or("");
    for (size_t start = comma; start != std::string_view::npos;) {
        const size_t next = text.find(',', start + 1);
        if (auto q = foldText(text.substr(start + 1, next - start - 1)); q && !q->empty())
            qualifiers.push_back(std::move(*q));
        start = next;
    }
    if (key.size() < kMinKey)
        return out;

    const auto isOwnName = [&](const KeyRecord& k) {
        const CountryRecord& c = g_.countries()[k.target & kTargetMask];
        return foldText(g_.text(c.name)).value_or("") == g_.text(k.key);
    };
    const auto countryScore = [&](const KeyRecord& k) {
        const uint64_t score = countryScores_[k.target & kTargetMask];
        return isOwnName(k) ? score : score / kForeignNameWeight;
    };
    const size_t wanted = (qualifiers.empty() ? 2 : 16) * limit;
    Candidates candidates;
    const auto placeKeys = g_.placeKeys();
    const auto placeBest = [&](size_t b, size_t e) { return g_.bestScored(b, e); };
    const auto placeScore = [&](const KeyRecord& k) { return uint64_t{g_.score(k)}; };
    takeBest(placeKeys, placeKeysStarting(key), wanted, placeBest, placeScore, 1, candidates);
    const auto wordKeys = g_.wordKeys();
    takeBest(
        wordKeys, g_.prefixKeys(wordKeys, key), wanted,
        [&](size_t b, size_t e) { return g_.bestScoredWord(b, e); },
        [&](const KeyRecord& k) { return uint64_t{g_.wordScore(k)}; }, 1, candidates);
    for (const KeyRecord& k : g_.prefixKeys(g_.countryKeys(), key))
        if (!(k.target & kQualifierOnly))
            candidates.add(kCountryFlag | (k.target & kTargetMask), countryScore(k));

    // A mistake is looked for only when what the text starts is little known.
    uint64_t bestExact = 0;
    for (const auto& [id, score] : candidates.scores)
        bestExact = std::max(bestExact, score);
    if (key.size() >= kMinTypoKey && key.size() <= kMaxTypoKey && isPlainKey(key) &&
        (candidates.scores.size() < limit || bestExact < kWellKnown)) {
        for (const std::string& variant : oneEditAway(key)) {
            if (variant.size() < kMinTypoVariant)
                continue;
            if (const auto range = placeKeysStarting(variant); !range.empty()) {
                const size_t begin = static_cast<size_t>(range.data() - placeKeys.data());
                const KeyRecord& best = placeKeys[g_.bestScored(begin, begin + range.size())];
                if (g_.score(best) >= kMinTypoScore)
                    candidates.add(best.target & kTargetMask, g_.score(best) / kTypoWeight);
            }
            for (const KeyRecord& k : g_.prefixKeys(g_.countryKeys(), variant))
                if (!(k.target & kQualifierOnly) && isOwnName(k))
                    candidates.add(kCountryFlag | (k.target & kTargetMask),
                                   countryScore(k) / kTypoWeight);
        }
    }

    const std::vector<uint64_t> ranked = rank(candidates.scores, qualifiers.empty());
    const auto qualifies = [&](const FoundPlace& p) {
        for (const std::string& q : qualifiers) {
            bool any = false;
            for (const std::string* part : {&p.region, &p.country}) {
                const std::string folded = foldText(*part).value_or("");
                any = any || (!folded.empty() && folded.compare(0, q.size(), q) == 0);
            }
            if (!any)
                return false;
        }
        return true;
    };
    size_t checked = 0;
    for (const uint64_t id : ranked) {
        if (out.size() >= limit || checked >= kMaxChecked)
            break;
        FoundPlace place = id & kCountryFlag ? foundCountry(g_, static_cast<uint32_t>(id))
                                             : foundPlace(g_, static_cast<uint32_t>(id));
        if (!qualifies(place))
            continue;
        // A region named after its own town says nothing the town does not.
        if (place.placeKind == PlaceKind::Region &&
            std::any_of(out.begin(), out.end(), [&](const Suggestion& s) {
                return s.place.name == place.name && s.place.country == place.country;
            }))
            continue;
        ++checked;
        std::string label = placeDetails(place);
        // A label that the lookup takes for another place (two of one name
        // in one region) would not lead to this one.
        const auto again = findPlace(g_, label);
        if (!again || !samePlace(*again, place))
            continue;
        if (std::any_of(out.begin(), out.end(),
                        [&](const Suggestion& s) { return s.label == label; }))
            continue;
        out.push_back({std::move(label), std::move(place)});
    }
    return out;
}

std::string_view suggestionKind(const FoundPlace& place) {
    if (place.kind == FoundPlace::Kind::Country)
        return "country";
    if (place.placeKind == PlaceKind::Settlement)
        return "settlement";
    return placeKindName(place.placeKind);
}

std::string suggestionsJson(const std::vector<Suggestion>& suggestions) {
    std::string out = "[";
    for (const Suggestion& s : suggestions) {
        if (out.size() > 1)
            out += ',';
        out += "{\"label\":";
        appendJsonString(out, s.label, JsonIn::Response);
        out += ",\"name\":";
        appendJsonString(out, s.place.name, JsonIn::Response);
        out += ",\"kind\":";
        appendJsonString(out, suggestionKind(s.place), JsonIn::Response);
        out += ",\"lat\":" + formatDegrees(s.place.lat);
        out += ",\"lon\":" + formatDegrees(s.place.lon);
        out += '}';
    }
    out += "]";
    return out;
}

} // namespace terrabo::server
