/*
 * Opens a binary place index, either mapped from a file or held in memory, and answers lookups
 * over it without copying its records. fromStorage reads the header and the section table into
 * byte ranges, validate checks every reference the records make before any lookup relies on one,
 * and buildScoreBlocks precomputes per-block maxima over the place keys and the word keys.
 * exactKeys and prefixKeys binary-search key arrays sorted by text, and bestScored and
 * bestScoredWord then pick the highest-scoring key within the span they return. storage_ owns the
 * bytes that data_ points into, so copies of a Gazetteer share one buffer, which is released when
 * the last copy goes.
 */
#include "server/Gazetteer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace terrabo::server {
namespace {

// Records are copied or viewed byte for byte as the index stores them, so a big-endian host would
// misread every field.
static_assert(std::endian::native == std::endian::little, "the index is little-endian");

// Score blocks cover 64 keys; each large block covers 64 small ones, that is 4096 keys.
constexpr size_t kSmallBlock = 64;
constexpr size_t kLargeBlock = kSmallBlock * kSmallBlock;

// Coordinates are in hundred-thousandths of a degree. West and east are not compared, so a box
// with west greater than east, one that crosses the 180th meridian, is accepted.
bool boxOk(const BoxE5& b) {
    return b.southE5 <= b.northE5 && b.southE5 >= -90'00000 && b.northE5 <= 90'00000 &&
           std::abs(b.westE5) <= 180'00000 && std::abs(b.eastE5) <= 180'00000;
}

// Returns false so that validate can report and fail in one statement. The error pointer may be
// null.
bool fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

// A path that is not a regular file, such as a directory, fails as unreadable. The descriptor is
// closed right after mmap, because the mapping stays valid without it.
std::optional<Gazetteer> Gazetteer::load(const std::string& path, std::string* error) {
    // Mapped rather than read: the pages come straight from the page cache,
    // with no fresh memory to zero, and are shared between processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, "cannot open " + path);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(error, "cannot read " + path);
        return std::nullopt;
    }
    const auto size = static_cast<size_t>(st.st_size);
    void* mapped =
        size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    // An empty file is not mapped, because mmap rejects a zero length; fromStorage then reports it
    // as too short.
    if (size == 0)
        return fromStorage(nullptr, nullptr, 0, error);
    if (mapped == MAP_FAILED) {
        fail(error, "cannot map " + path);
        return std::nullopt;
    }
    // The deleter captures the size, because munmap needs the length of the mapping.
    std::shared_ptr<const void> storage(
        mapped, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    return fromStorage(std::move(storage), static_cast<const char*>(mapped), size, error);
}

// The vector's heap buffer does not move when the vector is moved into the shared pointer, and
// nothing resizes it afterwards, so data stays valid for as long as any copy holds owned.
std::optional<Gazetteer> Gazetteer::fromBytes(std::vector<char> bytes, std::string* error) {
    auto owned = std::make_shared<std::vector<char>>(std::move(bytes));
    const char* data = owned->data();
    const size_t size = owned->size();
    return fromStorage(std::move(owned), data, size, error);
}

std::optional<Gazetteer> Gazetteer::fromStorage(std::shared_ptr<const void> storage,
                                                const char* data, size_t size, std::string* error) {
    Gazetteer g;
    g.storage_ = std::move(storage);
    g.data_ = data;
    g.size_ = size;
    // A string_view needs a non-null pointer, so null data becomes an empty view of length zero.
    const std::string_view b(data ? data : "", size);
    FileHeader header{};
    if (b.size() < sizeof header) {
        fail(error, "index file too short");
        return std::nullopt;
    }
    // The header is copied out rather than cast in place, so its alignment in the buffer does not
    // matter.
    std::memcpy(&header, b.data(), sizeof header);
    if (std::memcmp(header.magic, kIndexMagic, sizeof header.magic) != 0) {
        fail(error, "not a gazetteer index");
        return std::nullopt;
    }
    if (header.version != kIndexVersion) {
        fail(error, "index version " + std::to_string(header.version) + ", expected " +
                        std::to_string(kIndexVersion));
        return std::nullopt;
    }
    // Written as a division, so a huge section count cannot overflow the multiplication.
    if (header.sectionCount > (b.size() - sizeof header) / sizeof(SectionEntry)) {
        fail(error, "section table runs past the end");
        return std::nullopt;
    }
    for (uint32_t i = 0; i < header.sectionCount; ++i) {
        SectionEntry entry{};
        std::memcpy(&entry, b.data() + sizeof header + i * sizeof entry, sizeof entry);
        // offset <= size is tested first, so size - offset cannot wrap. Offsets must be multiples
        // of 8, so records can be read in place at their natural alignment.
        if (entry.offset > b.size() || entry.size > b.size() - entry.offset || entry.offset % 8) {
            fail(error, "section " + std::to_string(entry.id) + " lies outside the file");
            return std::nullopt;
        }
        const Range range{static_cast<size_t>(entry.offset), static_cast<size_t>(entry.size)};
        // An id that appears twice keeps its last entry. Unknown ids are skipped, so a file with
        // newer sections still loads.
        switch (static_cast<SectionId>(entry.id)) {
        case SectionId::Strings:
            g.strings_ = range;
            break;
        case SectionId::Places:
            g.places_ = range;
            break;
        case SectionId::PlaceKeys:
            g.placeKeys_ = range;
            break;
        case SectionId::Countries:
            g.countries_ = range;
            break;
        case SectionId::CountryKeys:
            g.countryKeys_ = range;
            break;
        case SectionId::Regions:
            g.regions_ = range;
            break;
        case SectionId::WorldMap:
            g.worldMap_ = range;
            break;
        case SectionId::TypoKeys:
            g.typoKeys_ = range;
            break;
        case SectionId::WordKeys:
            g.wordKeys_ = range;
            break;
        default:
            break; // newer, optional sections
        }
    }
    if (!g.validate(error))
        return std::nullopt;
    g.buildScoreBlocks();
    return g;
}

bool Gazetteer::validate(std::string* error) const {
    // Whole records come first: the typed spans below would otherwise end mid-record.
    const auto wholeRecords = [](Range r, size_t recordSize) { return r.size % recordSize == 0; };
    if (!wholeRecords(places_, sizeof(PlaceRecord)) ||
        !wholeRecords(placeKeys_, sizeof(KeyRecord)) ||
        !wholeRecords(countries_, sizeof(CountryRecord)) ||
        !wholeRecords(countryKeys_, sizeof(KeyRecord)) ||
        !wholeRecords(regions_, sizeof(RegionRecord)) ||
        !wholeRecords(typoKeys_, sizeof(TypoRecord)) || !wholeRecords(wordKeys_, sizeof(KeyRecord)))
        return fail(error, "a section holds a partial record");

    // A string reference must lie within the strings section. The subtraction cannot wrap, because
    // the offset is checked first.
    const auto textOk = [&](StringRef s) {
        return s.offset <= strings_.size && s.length <= strings_.size - s.offset;
    };
    const size_t countryCount = countries().size();
    const size_t regionCount = regions().size();
    for (const CountryRecord& c : countries()) {
        if (!textOk(c.name))
            return fail(error, "a country name lies outside the strings");
        if ((c.flags & kHasBox) && !boxOk(c.box))
            return fail(error, "a country's box lies off the globe");
    }
    for (const RegionRecord& r : regions())
        if (!textOk(r.name) || !textOk(r.key) || !textOk(r.codeKey) || r.country >= countryCount)
            return fail(error, "a region refers outside the index");
    for (const PlaceRecord& p : places()) {
        if (!textOk(p.name) || (p.country != kNoCountry && p.country >= countryCount) ||
            (p.region != kNoRegion && p.region >= regionCount))
            return fail(error, "a place refers outside the index");
        if (std::abs(p.latE5) > 90'00000 || std::abs(p.lonE5) > 180'00000)
            return fail(error, "a place lies off the globe");
        if (p.kind >= kPlaceKindCount)
            return fail(error, "a place is of an unknown kind");
        if ((p.flags & kHasBox) && !boxOk(p.box))
            return fail(error, "a place's box lies off the globe");
    }
    const size_t placeCount = places().size();
    // Only the bits under kTargetMask index the target. The rest are passed on to placeKeyScore by
    // score.
    for (const KeyRecord& k : placeKeys())
        if (!textOk(k.key) || (k.target & kTargetMask) >= placeCount)
            return fail(error, "a place key refers outside the index");
    for (const KeyRecord& k : wordKeys())
        if (!textOk(k.key) || (k.target & kTargetMask) >= placeCount)
            return fail(error, "a word key refers outside the index");
    for (const KeyRecord& k : countryKeys())
        if (!textOk(k.key) || (k.target & kTargetMask) >= countryCount)
            return fail(error, "a country key refers outside the index");
    const size_t placeKeyCount = placeKeys().size();
    const size_t countryKeyCount = countryKeys().size();
    uint32_t previousHash = 0;
    for (const TypoRecord& t : typoKeys()) {
        // The kTypoCountry bit picks which key table the rest of the value indexes. Hashes must be
        // nondecreasing, and equal hashes are allowed.
        const uint32_t key = t.key & ~kTypoCountry;
        if (key >= (t.key & kTypoCountry ? countryKeyCount : placeKeyCount))
            return fail(error, "a typo key refers outside the index");
        if (t.hash < previousHash)
            return fail(error, "the typo keys are out of order");
        previousHash = t.hash;
    }
    return true;
}

// No bounds check: ref must come from a record that validate has passed.
std::string_view Gazetteer::text(StringRef ref) const {
    return {data_ + strings_.offset + ref.offset, ref.length};
}

std::string_view Gazetteer::worldMap() const {
    return {data_ + worldMap_.offset, worldMap_.size};
}

// std::equal_range calls the comparator with the record on either side, so it tests which argument
// is the KeyRecord. The keys must be sorted by their text.
std::span<const KeyRecord> Gazetteer::exactKeys(std::span<const KeyRecord> keys,
                                                std::string_view key) const {
    const auto [first, last] =
        std::equal_range(keys.begin(), keys.end(), key, [this](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, KeyRecord>)
                return text(a.key) < b;
            else
                return a < text(b.key);
        });
    return {first, last};
}

std::span<const KeyRecord> Gazetteer::prefixKeys(std::span<const KeyRecord> keys,
                                                 std::string_view key) const {
    // Comparing only the first key.size() bytes keeps keys sorted by text still sorted, and those
    // that share the prefix still contiguous. With key "par", "pa" sorts before it, "paris" is
    // inside, and "pas" is after it. An empty key matches the whole span.
    const auto head = [&](const KeyRecord& k) { return text(k.key).substr(0, key.size()); };
    const auto first = std::partition_point(keys.begin(), keys.end(),
                                            [&](const KeyRecord& k) { return head(k) < key; });
    const auto last =
        std::partition_point(first, keys.end(), [&](const KeyRecord& k) { return head(k) == key; });
    return {first, last};
}

template <typename ScoreOf>
Gazetteer::ScoreBlocks Gazetteer::scoreBlocks(std::span<const KeyRecord> keys, ScoreOf scoreOf) {
    ScoreBlocks blocks;
    for (size_t begin = 0; begin < keys.size(); begin += kSmallBlock) {
        const size_t end = std::min(keys.size(), begin + kSmallBlock);
        Best best{0, static_cast<uint32_t>(begin)};
        bool any = false;
        for (size_t i = begin; i < end; ++i) {
            const uint32_t keyScore = scoreOf(keys[i]);
            if (!any || keyScore > best.score) {
                best = {keyScore, static_cast<uint32_t>(i)};
                any = true;
            }
        }
        blocks.small.push_back(best);
    }
    for (size_t begin = 0; begin < blocks.small.size(); begin += kSmallBlock) {
        const size_t end = std::min(blocks.small.size(), begin + kSmallBlock);
        Best best = blocks.small[begin];
        for (size_t i = begin + 1; i < end; ++i)
            if (blocks.small[i].score > best.score)
                best = blocks.small[i];
        blocks.large.push_back(best);
    }
    return blocks;
}

void Gazetteer::buildScoreBlocks() {
    placeBlocks_ = scoreBlocks(placeKeys(), [this](const KeyRecord& k) { return score(k); });
    wordBlocks_ = scoreBlocks(wordKeys(), [this](const KeyRecord& k) { return wordScore(k); });
}

// Covers [begin, end) with whole aligned blocks where they fit and single keys elsewhere. For
// begin 10 and end 5000, keys 10 to 63 are scored one by one, then 77 small blocks cover 64 to
// 4991, and keys 4992 to 4999 are scored singly; the large block at 4096 is skipped because it
// would run past the end. An empty range returns begin with score 0.
template <typename ScoreOf>
Gazetteer::Best Gazetteer::bestIn(const ScoreBlocks& blocks, std::span<const KeyRecord> keys,
                                  size_t begin, size_t end, ScoreOf scoreOf) {
    Best best{0, static_cast<uint32_t>(begin)};
    bool any = false;
    const auto consider = [&](Best candidate) {
        if (!any || candidate.score > best.score) {
            best = candidate;
            any = true;
        }
    };
    for (size_t i = begin; i < end;) {
        // A large block is used only when it starts at i and ends before end, so no key outside
        // the range is counted.
        if (i % kLargeBlock == 0 && end - i >= kLargeBlock) {
            consider(blocks.large[i / kLargeBlock]);
            i += kLargeBlock;
        } else if (i % kSmallBlock == 0 && end - i >= kSmallBlock) {
            consider(blocks.small[i / kSmallBlock]);
            i += kSmallBlock;
        } else {
            consider({scoreOf(keys[i]), static_cast<uint32_t>(i)});
            ++i;
        }
    }
    return best;
}

// The whole target, flag bits included, goes to placeKeyScore; only the masked part indexes the
// place.
uint32_t Gazetteer::score(const KeyRecord& placeKey) const {
    const PlaceRecord& p = places()[placeKey.target & kTargetMask];
    return placeKeyScore(placeKey.target, p.importance, p.flags);
}

// Returns an index into placeKeys(). buildScoreBlocks must have run over the same keys.
size_t Gazetteer::bestScored(size_t begin, size_t end) const {
    return bestIn(placeBlocks_, placeKeys(), begin, end,
                  [this](const KeyRecord& k) { return score(k); })
        .position;
}

// The place's importance divided by kLaterWordWeight, with integer division rounding down.
uint32_t Gazetteer::wordScore(const KeyRecord& wordKey) const {
    return places()[wordKey.target & kTargetMask].importance / kLaterWordWeight;
}

// Returns an index into wordKeys(), chosen from the blocks built by wordScore.
size_t Gazetteer::bestScoredWord(size_t begin, size_t end) const {
    return bestIn(wordBlocks_, wordKeys(), begin, end,
                  [this](const KeyRecord& k) { return wordScore(k); })
        .position;
}

} // namespace terrabo::server
