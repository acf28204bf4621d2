/*
 * Turns collected countries, regions and places into one index image in the IndexFormat.h layout.
 * build() numbers countries, then regions, then places, each in a sorted order, since regions
 * refer to countries and places to both; all text passes through one StringPool, so equal strings
 * are stored once. Keys are gathered as pending keys, sorted into records, and typo records are
 * then derived from the sorted pending keys by their positions. Last, the sections are laid out
 * 8-byte aligned behind the header and section table.
 */
#include "server/IndexWriter.h"

#include "server/FeatureNames.h"
#include "server/IndexFormat.h"
#include "server/TextFold.h"
#include "server/Typos.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace terrabo::server {
namespace {

// Equal texts share one offset; only whole texts are matched, so a text inside another is stored
// again.
class StringPool {
  public:
    StringRef add(const std::string& text) {
        auto [it, inserted] = offsets_.try_emplace(text, static_cast<uint32_t>(blob_.size()));
        if (inserted)
            blob_ += text;
        return StringRef{it->second, static_cast<uint32_t>(text.size())};
    }
    const std::string& blob() const { return blob_; }

  private:
    std::unordered_map<std::string, uint32_t> offsets_;
    std::string blob_;
};

// Rounds to the nearest unit: 2.352222 degrees gives 235222.
int32_t toE5(double degrees) {
    return static_cast<int32_t>(std::lround(degrees * 1e5));
}

// Fields go south, west, north, east; a box with lonMin above lonMax is kept as it is, the form of
// a box across the 180th meridian.
BoxE5 toBoxE5(const BoundingBox& b) {
    return {toE5(b.latMin), toE5(b.lonMin), toE5(b.latMax), toE5(b.lonMax)};
}

// Latitudes must be ordered but longitudes need not be, since a box across the 180th meridian has
// its west edge east of its east edge. A box failing this is dropped and kHasBox stays clear.
bool boxOnGlobe(const BoundingBox& b) {
    return b.latMin <= b.latMax && b.latMin >= -90 && b.latMax <= 90 && b.lonMin >= -180 &&
           b.lonMin <= 180 && b.lonMax >= -180 && b.lonMax <= 180;
}

// Text that folds to nothing gives an empty key, which every caller skips.
std::string foldedOrEmpty(const std::string& text) {
    return foldText(text).value_or("");
}

// Copies the records' bytes as they lie in memory, the layout the sizes in IndexFormat.h pin down.
template <typename T> void appendRecords(std::string& out, const std::vector<T>& records) {
    out.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
}

// For place keys the inverted score, for word keys the inverted importance, for country keys the
// name's position.
struct PendingKey {
    std::string key;
    uint32_t target;
    uint32_t rank; // smaller sorts first within one key
};

// Ordered by key, then whole names before first-words keys, then rank, then target, so ties never
// depend on input order. The vector is sorted in place: callers later address pending keys by the
// same positions as the records returned.
std::vector<KeyRecord> keyRecords(std::vector<PendingKey>& keys, StringPool& pool) {
    std::sort(keys.begin(), keys.end(), [](const PendingKey& a, const PendingKey& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if ((a.target & kWordPrefix) != (b.target & kWordPrefix))
            return !(a.target & kWordPrefix);
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.target < b.target;
    });
    std::vector<KeyRecord> records;
    records.reserve(keys.size());
    for (const PendingKey& k : keys)
        records.push_back(KeyRecord{pool.add(k.key), k.target});
    return records;
}

// The folded texts of a name's first words, where they differ from the
// whole: "rio", "riode" of "Rio de Janeiro".
std::vector<std::string> wordPrefixes(const std::string& name) {
    // A cut falls at each space or hyphen whose previous character is not one, so a run of
    // separators cuts once. Only folded keys of 4 bytes or more are kept, and a key equal to the
    // one before is not repeated.
    std::vector<std::string> out;
    for (size_t i = 1; i < name.size(); ++i) {
        if ((name[i] != ' ' && name[i] != '-') || name[i - 1] == ' ' || name[i - 1] == '-')
            continue;
        std::string key = foldedOrEmpty(name.substr(0, i));
        if (key.size() >= 4 && (out.empty() || out.back() != key))
            out.push_back(std::move(key));
    }
    return out;
}

// The folded texts of a name from each later word on: "york" of "New York",
// "francisco" of "San Francisco".
std::vector<std::string> laterWords(const std::string& name, const std::string& whole) {
    // A start falls at each character that follows a space or hyphen and is not one itself: "New
    // York" starts again at "York". Keys under 2 bytes, and any equal to the whole folded name,
    // are left out.
    std::vector<std::string> out;
    for (size_t i = 1; i < name.size(); ++i) {
        if ((name[i - 1] != ' ' && name[i - 1] != '-') || name[i] == ' ' || name[i] == '-')
            continue;
        std::string key = foldedOrEmpty(name.substr(i));
        if (key.size() >= 2 && key != whole)
            out.push_back(std::move(key));
    }
    return out;
}

// Only keys whose length allows a typo budget, made solely of ASCII lower-case letters and digits;
// code keys, which begin with kCodeMark, never qualify.
bool typoCandidate(std::string_view key) {
    if (typoBudget(key.size()) == 0)
        return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Filed by how the key is spelt by ear, so a mistake of spelling costs
// nothing and one of typing what it always did; the budget is the key's own.
void addTypoRecords(std::vector<TypoRecord>& out, std::string_view key, uint32_t ref) {
    for (const std::string& v : typoVariants(key, indexedDeletions(key.size())))
        out.push_back({typoHash(v), ref});
}

} // namespace

std::string IndexWriter::build() const {
    StringPool pool;

    // A copy is sorted, so the input stays as given; stable, so among repeated codes the first
    // given wins and the rest are skipped below.
    std::vector<CountryInput> countries = countries_;
    std::stable_sort(countries.begin(), countries.end(),
                     [](const CountryInput& a, const CountryInput& b) { return a.code < b.code; });
    std::map<std::string, uint16_t> countryIndex;
    std::vector<CountryRecord> countryRecords;
    std::vector<PendingKey> countryKeys;
    for (const CountryInput& c : countries) {
        // Skipped are codes not two bytes long, repeats, and any country past index 65534, since
        // 0xFFFF is kNoCountry.
        if (c.code.size() != 2 || countryIndex.count(c.code) || countryRecords.size() >= kNoCountry)
            continue;
        const auto index = static_cast<uint16_t>(countryRecords.size());
        countryIndex[c.code] = index;
        CountryRecord record{};
        record.name = pool.add(c.name);
        record.latE5 = toE5(c.lat);
        record.lonE5 = toE5(c.lon);
        record.areaKm2 = c.areaKm2;
        std::memcpy(record.code, c.code.data(), 2);
        if (c.box && boxOnGlobe(*c.box)) {
            record.flags |= kHasBox;
            record.box = toBoxE5(*c.box);
        }
        countryRecords.push_back(record);

        // A name's place in the list is its rank: a country's own names
        // come first, and win over the same word among another's names in
        // other languages.
        std::map<std::string, uint32_t> names;
        // Ranks count the distinct folded names before each; names folding to one key keep the
        // first's rank.
        for (const std::string& n : c.names)
            if (auto key = foldedOrEmpty(n); !key.empty())
                names.try_emplace(std::move(key), static_cast<uint32_t>(names.size()));
        std::set<std::string> foreign;
        for (const std::string& n : c.foreignNames)
            if (auto key = foldedOrEmpty(n); !key.empty() && !names.count(key)) {
                names.try_emplace(key, static_cast<uint32_t>(names.size()));
                foreign.insert(std::move(key));
            }
        std::set<std::string> codes;
        // Codes folding to a name are dropped, so that key is not filed again as qualifier-only;
        // codes all take rank 0.
        for (const std::string& n : c.codes)
            if (auto key = foldedOrEmpty(n); !key.empty() && !names.count(key))
                codes.insert(key);
        for (const auto& [key, rank] : names)
            countryKeys.push_back({key, index | (foreign.count(key) ? kForeignName : 0), rank});
        for (const std::string& key : codes)
            countryKeys.push_back({key, index | kQualifierOnly, 0});
    }

    std::vector<RegionInput> regions = regions_;
    // Regions are numbered in country then code order; a repeated pair keeps the first, and a
    // region of an unknown country is dropped.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const RegionInput& a, const RegionInput& b) {
                         return std::tie(a.country, a.code) < std::tie(b.country, b.code);
                     });
    std::map<std::pair<std::string, std::string>, uint32_t> regionIndex;
    std::vector<RegionRecord> regionRecords;
    for (const RegionInput& r : regions) {
        const auto country = countryIndex.find(r.country);
        if (country == countryIndex.end() || regionIndex.count({r.country, r.code}))
            continue;
        regionIndex[{r.country, r.code}] = static_cast<uint32_t>(regionRecords.size());
        RegionRecord record{};
        record.name = pool.add(r.name);
        record.key = pool.add(foldedOrEmpty(r.name));
        record.codeKey = pool.add(foldedOrEmpty(r.code));
        record.country = country->second;
        regionRecords.push_back(record);
    }

    // Pointers are sorted rather than copies; stable by id, so a place's index is its position in
    // id order.
    std::vector<const PlaceInput*> places;
    for (const PlaceInput& p : places_)
        places.push_back(&p);
    std::stable_sort(places.begin(), places.end(),
                     [](const PlaceInput* a, const PlaceInput* b) { return a->id < b->id; });
    std::vector<PlaceRecord> placeRecords;
    std::vector<PendingKey> placeKeys;
    std::vector<PendingKey> wordKeys;
    for (const PlaceInput* p : places) {
        const auto index = static_cast<uint32_t>(placeRecords.size());
        PlaceRecord record{};
        record.latE5 = toE5(p->lat);
        record.lonE5 = toE5(p->lon);
        record.importance = p->importance;
        record.name = pool.add(p->name);
        record.kind = static_cast<uint8_t>(p->kind);
        if (p->capital)
            record.flags |= kCapital;
        if (p->box && boxOnGlobe(*p->box)) {
            record.flags |= kHasBox;
            record.box = toBoxE5(*p->box);
        }
        const auto country = countryIndex.find(p->country);
        // A country not among the records gives kNoCountry; regions are found by country and code
        // together, so one code in two countries stays apart.
        record.country = country == countryIndex.end() ? kNoCountry : country->second;
        const auto region = regionIndex.find({p->country, p->region});
        record.region = region == regionIndex.end() ? kNoRegion : region->second;
        placeRecords.push_back(record);

        // The name and the ASCII name are the place's own; the rest are
        // alternates unless they fold to one of those. A settlement's first
        // words find it by its own names only: GeoNames' alternates are many.
        std::map<std::string, uint32_t> keys;
        // Both whole or both first-words: flags are ANDed, so an own name (0) clears
        // kAlternateName. A whole name replaces a first-words key's flag; a first-words key never
        // replaces a whole name's.
        const auto addKey = [&](std::string key, uint32_t flag) {
            if (key.empty())
                return;
            auto [it, inserted] = keys.try_emplace(std::move(key), flag);
            if (!inserted && (it->second & kWordPrefix) == (flag & kWordPrefix))
                it->second &= flag;
            else if (!inserted && !(flag & kWordPrefix))
                it->second = flag; // a whole name beats a first-words key
        };
        for (size_t i = 0; i < p->otherNames.size() + 1; ++i) {
            const std::string& name = i == 0 ? p->name : p->otherNames[i - 1];
            // The name, and the first other name when hasAsciiName is set, are own names (flag 0);
            // the rest are alternates.
            const uint32_t flag = i == 0 || (i == 1 && p->hasAsciiName) ? 0 : kAlternateName;
            addKey(foldedOrEmpty(name), flag);
        }
        // "St Germain Laye" for "Saint-Germain-en-Laye", "Sault Saint Marie"
        // for "Sault Ste. Marie": found when the name itself is not.
        for (size_t i = 0; i < p->otherNames.size() + 1; ++i) {
            const std::string& name = i == 0 ? p->name : p->otherNames[i - 1];
            const uint32_t flag = i == 0 || (i == 1 && p->hasAsciiName) ? 0 : kAlternateName;
            // A loose key is added only when no key has that text yet, so it never changes an
            // existing key's flag; this needs all folded names added first.
            if (std::string loose = looseKey(name); !loose.empty() && !keys.count(loose))
                addKey(std::move(loose), flag);
        }
        for (size_t i = 0; i < p->otherNames.size() + 1; ++i) {
            const std::string& name = i == 0 ? p->name : p->otherNames[i - 1];
            const uint32_t flag = i == 0 || (i == 1 && p->hasAsciiName) ? 0 : kAlternateName;
            // A prefix is added when no key has its text or that key is itself a first-words key,
            // so it never touches a whole name.
            if (flag && p->kind == PlaceKind::Settlement)
                continue;
            for (std::string& prefix : wordPrefixes(name))
                if (!keys.count(prefix) || (keys[prefix] & kWordPrefix))
                    addKey(std::move(prefix), flag | kWordPrefix);
        }
        std::set<std::string> later;
        // Later words come from the name and, with hasAsciiName, from the first other name; the
        // set merges repeats. Ranked by inverted importance, so larger places come first.
        for (size_t i = 0; i < (p->hasAsciiName ? 2u : 1u) && i < p->otherNames.size() + 1; ++i) {
            const std::string& name = i == 0 ? p->name : p->otherNames[0];
            for (std::string& key : laterWords(name, foldedOrEmpty(name)))
                later.insert(std::move(key));
        }
        for (const std::string& key : later)
            wordKeys.push_back({key, index, ~record.importance});
        // A code is filed under kCodeMark plus its folded text with flag 0, replacing any flag
        // already there.
        for (const std::string& code : p->codes)
            if (auto key = foldedOrEmpty(code); !key.empty())
                keys[kCodeMark + key] = 0;
        // Best score first, so the first exact hit is the best one.
        for (const auto& [key, flag] : keys)
            placeKeys.push_back(
                {key, index | flag, ~placeKeyScore(flag, record.importance, record.flags)});
    }

    // keyRecords sorts placeKeys, countryKeys and wordKeys in place, so position i below is the
    // key's position in its written section.
    const std::vector<KeyRecord> placeKeyRecords = keyRecords(placeKeys, pool);
    const std::vector<KeyRecord> countryKeyRecords = keyRecords(countryKeys, pool);
    const std::vector<KeyRecord> wordKeyRecords = keyRecords(wordKeys, pool);

    std::vector<TypoRecord> typoRecords;
    for (size_t i = 0; i < placeKeys.size(); ++i) {
        const PendingKey& k = placeKeys[i];
        // The mask drops the flag bits to give the place's index.
        const PlaceRecord& p = placeRecords[k.target & kTargetMask];
        const bool settlement = p.kind == static_cast<uint8_t>(PlaceKind::Settlement);
        // Left out: first-words keys, keys that cannot be typo keys, settlement alternates,
        // settlements below kTypoMinPopulation and other features below kTypoMinFeature.
        if ((k.target & kWordPrefix) || !typoCandidate(k.key) ||
            (settlement && ((k.target & kAlternateName) || p.importance < kTypoMinPopulation)) ||
            (!settlement && p.importance < kTypoMinFeature))
            continue;
        addTypoRecords(typoRecords, k.key, static_cast<uint32_t>(i));
    }
    // Country keys other than codes; kTypoCountry marks the reference as a country key's position.
    for (size_t i = 0; i < countryKeys.size(); ++i)
        if (!(countryKeys[i].target & kQualifierOnly) && typoCandidate(countryKeys[i].key))
            addTypoRecords(typoRecords, countryKeys[i].key,
                           kTypoCountry | static_cast<uint32_t>(i));
    // Ordered by hash, then key, so equal hashes lie together and the order is fixed.
    std::sort(typoRecords.begin(), typoRecords.end(), [](const TypoRecord& a, const TypoRecord& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.key < b.key;
    });

    // Every pool.add, keyRecords' included, has run by now, so the blob copied here is complete.
    std::vector<std::pair<SectionId, std::string>> sections;
    sections.emplace_back(SectionId::Strings, pool.blob());
    std::string bytes;
    appendRecords(bytes, placeRecords);
    sections.emplace_back(SectionId::Places, std::move(bytes));
    bytes.clear();
    appendRecords(bytes, placeKeyRecords);
    sections.emplace_back(SectionId::PlaceKeys, std::move(bytes));
    bytes.clear();
    appendRecords(bytes, countryRecords);
    sections.emplace_back(SectionId::Countries, std::move(bytes));
    bytes.clear();
    appendRecords(bytes, countryKeyRecords);
    sections.emplace_back(SectionId::CountryKeys, std::move(bytes));
    bytes.clear();
    appendRecords(bytes, regionRecords);
    sections.emplace_back(SectionId::Regions, std::move(bytes));
    sections.emplace_back(SectionId::WorldMap, worldMap_);
    bytes.clear();
    appendRecords(bytes, typoRecords);
    sections.emplace_back(SectionId::TypoKeys, std::move(bytes));
    bytes.clear();
    appendRecords(bytes, wordKeyRecords);
    sections.emplace_back(SectionId::WordKeys, std::move(bytes));

    FileHeader header{};
    std::memcpy(header.magic, kIndexMagic, sizeof header.magic);
    header.version = kIndexVersion;
    header.sectionCount = static_cast<uint32_t>(sections.size());

    // Rounds up to a multiple of 8: 13 gives 16, 16 stays 16.
    const auto align8 = [](uint64_t n) { return (n + 7) & ~uint64_t{7}; };
    std::vector<SectionEntry> table;
    // The header's 16 bytes plus nine 24-byte entries make 232, already a multiple of 8, where the
    // first section starts.
    uint64_t offset = align8(sizeof header + sections.size() * sizeof(SectionEntry));
    for (const auto& [id, data] : sections) {
        // The size recorded is the section's own, without its padding.
        table.push_back(SectionEntry{static_cast<uint32_t>(id), 0, offset, data.size()});
        offset = align8(offset + data.size());
    }

    std::string out;
    out.reserve(offset);
    out.append(reinterpret_cast<const char*>(&header), sizeof header);
    appendRecords(out, table);
    for (size_t i = 0; i < sections.size(); ++i) {
        // Zero padding up to the section's offset; offsets only grow, so resize never cuts.
        out.resize(table[i].offset, '\0');
        out += sections[i].second;
    }
    // After the loop offset is the aligned end, so the file length is a multiple of 8.
    out.resize(offset, '\0');
    return out;
}

} // namespace terrabo::server
