#pragma once

#include <cstdint>

// The atlas file: what the globe can name and outline. A header, then tables
// one after the other, each 4-byte aligned, little-endian:
//   LevelRecord[kLevelCount], ChunkRecord[chunkCount], RunRecord[runCount],
//   int16 points[3 * pointCount] (+ 2 bytes when pointCount is odd),
//   NameRecord[nameCount], text[textBytes].
// Points are unit vectors in the globe model's frame (x = -sin lon cos lat,
// y = sin lat, z = -cos lon cos lat) times 32767. Raise kAtlasVersion with
// any change of layout.
namespace terrabo::atlasfile {

inline constexpr char kMagic[8] = {'T', 'R', 'B', 'A', 'T', 'L', 'A', 'S'};
inline constexpr std::uint32_t kAtlasVersion = 2;
// Lines come from three scales of Natural Earth, in five levels coarse to
// fine: 1:110m and 1:50m each twice, the first time thinned further.
inline constexpr std::uint32_t kSourceCount = 3; // 110m, 50m, 10m
inline constexpr std::uint32_t kLevelCount = 5;
inline constexpr std::uint32_t kLevelSource[kLevelCount] = {0, 0, 1, 1, 2};
inline constexpr float kPointScale = 32767.0f;

struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t chunkCount;
    std::uint32_t runCount;
    std::uint32_t pointCount;
    std::uint32_t nameCount;
    std::uint32_t textBytes;
};

struct LevelRecord {
    std::uint32_t firstChunk;
    std::uint32_t chunkCount;
};

// Lines close together on the globe: a cap (centre, cosine of its angular
// radius) holds them all, so the side facing away is skipped whole.
struct ChunkRecord {
    float centre[3];
    float cosRadius;
    std::uint32_t firstRun;
    std::uint32_t runCount;
    std::uint32_t segments;
    std::uint32_t reserved;
};

enum class LineKind : std::uint8_t { Coast = 0, Border = 1, Lake = 2 };
inline constexpr std::uint8_t kLineKindCount = 3;

// A polyline of at least two points.
struct RunRecord {
    std::uint32_t firstPoint;
    std::uint16_t pointCount;
    std::uint8_t kind; // LineKind
    std::uint8_t reserved;
};

enum class NameKind : std::uint8_t { Ocean, Sea, Country, Region, Capital, City, Feature };
inline constexpr std::uint8_t kNameKindCount = 7;

// Names, most important first.
struct NameRecord {
    std::int32_t latE5;
    std::int32_t lonE5;
    std::uint32_t importance; // people for settlements, km2 for countries, a rank's like else
    std::uint32_t textOffset;
    std::uint16_t textLength;
    std::uint8_t kind; // NameKind
    std::uint8_t flags;
};
// A lake, where the kind says only Feature.
inline constexpr std::uint8_t kWater = 1;

static_assert(sizeof(Header) == 32);
static_assert(sizeof(LevelRecord) == 8);
static_assert(sizeof(ChunkRecord) == 32);
static_assert(sizeof(RunRecord) == 8);
static_assert(sizeof(NameRecord) == 20);

} // namespace terrabo::atlasfile
