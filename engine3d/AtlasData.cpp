/*
 * Reads an atlas file whole into memory and checks it before anything uses it. parse walks the
 * header and then each table in file order, advancing an offset that is rounded up to 4 bytes
 * after every table, and rejects any count, offset or kind that would reach past the data. Level,
 * chunk and run tables are copied out, but points stay in the byte buffer and are read in place by
 * point(). Names hold string views into that same buffer, so the buffer must outlive them and the
 * object moves rather than copies.
 */
#include "engine3d/AtlasData.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace terrabo {
namespace {
using namespace atlasfile;

// Rounds up to the next multiple of four: 13 gives 16, 16 stays 16.
constexpr std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Always returns false, so a check can end with return fail(...); error may be null.
bool fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

// Reads `count` records of T at `at`, moving `at` on; false past the end.
template <class T>
bool take(const std::vector<char>& bytes, std::size_t& at, std::uint64_t count,
          std::vector<T>& out) {
    const std::uint64_t size = count * sizeof(T);
    // Bounding count by the byte count first keeps count * sizeof(T) far from wrapping in 64 bits,
    // and testing at before subtracting keeps bytes.size() - at from wrapping.
    if (count > bytes.size() || at > bytes.size() || size > bytes.size() - at)
        return false;
    out.resize(static_cast<std::size_t>(count));
    if (size)
        std::memcpy(out.data(), bytes.data() + at, static_cast<std::size_t>(size));
    // The next table begins on a 4-byte boundary.
    at = align4(at + static_cast<std::size_t>(size));
    return true;
}
} // namespace

Vec3 globePoint(float latDegrees, float lonDegrees) {
    const float lat = latDegrees * 3.14159265f / 180.0f, lon = lonDegrees * 3.14159265f / 180.0f;
    return {-std::sin(lon) * std::cos(lat), std::sin(lat), -std::cos(lon) * std::cos(lat)};
}

std::optional<AtlasData> AtlasData::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot be read");
        return std::nullopt;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(std::move(bytes), error);
}

std::optional<AtlasData> AtlasData::fromBytes(std::vector<char> bytes, std::string* error) {
    AtlasData data;
    data.bytes_ = std::move(bytes);
    if (!data.parse(error))
        return std::nullopt;
    return data;
}

bool AtlasData::parse(std::string* error) {
    Header h{};
    if (bytes_.size() < sizeof h)
        return fail(error, "too short");
    std::memcpy(&h, bytes_.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0)
        return fail(error, "not an atlas file");
    if (h.version != kAtlasVersion)
        return fail(error, "an atlas file of another version");
    // The tables follow the 32-byte header directly, in the fixed order of the format.
    std::size_t at = sizeof h;
    std::vector<NameRecord> names;
    if (!take(bytes_, at, kLevelCount, levels_) || !take(bytes_, at, h.chunkCount, chunks_) ||
        !take(bytes_, at, h.runCount, runs_))
        return fail(error, "truncated");
    // Points are not copied: only their offset is kept for point().
    pointsAt_ = at;
    // Each point is three int16 values, 6 bytes; 5 points take 30 bytes, and align4 moves the
    // offset on to 32, skipping the padding.
    const std::uint64_t pointBytes = std::uint64_t{h.pointCount} * 6;
    if (pointBytes > bytes_.size() - at)
        return fail(error, "truncated");
    pointCount_ = h.pointCount;
    at = align4(at + static_cast<std::size_t>(pointBytes));
    if (!take(bytes_, at, h.nameCount, names))
        return fail(error, "truncated");
    // After alignment at may lie past the end, so the subtraction is clamped to avoid wrapping.
    if (h.textBytes > bytes_.size() - std::min(at, bytes_.size()))
        return fail(error, "truncated");
    const std::size_t textAt = at;

    for (const LevelRecord& level : levels_)
        if (level.firstChunk > chunks_.size() ||
            level.chunkCount > chunks_.size() - level.firstChunk)
            return fail(error, "a level past the chunks");
    for (const ChunkRecord& c : chunks_) {
        if (c.firstRun > runs_.size() || c.runCount > runs_.size() - c.firstRun)
            return fail(error, "a chunk past the runs");
        if (!std::isfinite(c.centre[0]) || !std::isfinite(c.centre[1]) ||
            !std::isfinite(c.centre[2]) || !std::isfinite(c.cosRadius))
            return fail(error, "a chunk without a place");
        // A run of n points gives n - 1 segments: runs of 3 and 5 points give 6 segments, which
        // must equal the stored count.
        std::uint64_t segments = 0;
        for (std::uint32_t r = c.firstRun; r < c.firstRun + c.runCount; ++r)
            segments += runs_[r].pointCount - 1u;
        // Four vertices a segment must stay within 16-bit indices.
        if (segments != c.segments || segments * 4 > 65536)
            return fail(error, "a chunk of the wrong size");
    }
    for (const RunRecord& r : runs_)
        if (r.pointCount < 2 || r.firstPoint > pointCount_ ||
            r.pointCount > pointCount_ - r.firstPoint || r.kind >= kLineKindCount)
            return fail(error, "a line past the points");
    names_.reserve(names.size());
    for (const NameRecord& n : names) {
        // Latitude and longitude are in hundred-thousandths of a degree, so 9000000 is 90 degrees
        // and 18000000 is 180.
        if (n.textOffset > h.textBytes || n.textLength > h.textBytes - n.textOffset ||
            n.kind >= kNameKindCount || std::abs(n.latE5) > 9000000 || std::abs(n.lonE5) > 18000000)
            return fail(error, "a damaged name");
        // 4851234 becomes 48.51234 degrees; the text view points into bytes_ at the text table's
        // start plus the offset.
        names_.push_back({static_cast<float>(n.latE5) / 1e5f, static_cast<float>(n.lonE5) / 1e5f,
                          n.importance,
                          std::string_view(bytes_.data() + textAt + n.textOffset, n.textLength),
                          static_cast<NameKind>(n.kind), n.flags});
    }
    return true;
}

// A level past the end gives an empty span; parse has already checked every level's chunk range.
std::span<const ChunkRecord> AtlasData::chunks(std::size_t level) const {
    if (level >= levels_.size())
        return {};
    const LevelRecord& l = levels_[level];
    return std::span<const ChunkRecord>(chunks_).subspan(l.firstChunk, l.chunkCount);
}

// Unchecked here because parse rejected any chunk whose runs reach past the table.
std::span<const RunRecord> AtlasData::runs(const ChunkRecord& chunk) const {
    return std::span<const RunRecord>(runs_).subspan(chunk.firstRun, chunk.runCount);
}

Vec3 AtlasData::point(std::uint32_t index) const {
    // An index past the points gives the zero vector.
    if (index >= pointCount_)
        return {};
    std::int16_t v[3];
    std::memcpy(v, bytes_.data() + pointsAt_ + std::size_t{index} * 6, sizeof v);
    // Dividing by 32767 turns the stored integers back into unit-vector components.
    return {v[0] / kPointScale, v[1] / kPointScale, v[2] / kPointScale};
}

} // namespace terrabo
