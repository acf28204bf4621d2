// The atlas converter and its reader on a small topology: two countries that
// share a border, one cut by the 180th meridian, and a few names.
#include "engine3d/AtlasData.h"
#include "tools/atlas/AtlasBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace terrabo {
namespace {
using namespace atlasfile;

// Arcs 0 and 1 are the coasts of A and B, arc 2 their shared border; arc 3
// runs along the 180th meridian, where the map is cut, then along a coast.
const char* kTopology = R"({
  "type": "Topology",
  "arcs": [
    [[0, 0], [10, 0], [10, 10]],
    [[10, 10], [20, 10], [20, 0]],
    [[10, 10], [10, 0]],
    [[180, -10], [180, 10], [170, 20]]
  ],
  "objects": {
    "countries": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0, 2]], "properties": {"name": "A"}},
      {"type": "Polygon", "arcs": [[1, -3]], "properties": {"name": "B"}},
      {"type": "MultiPolygon", "arcs": [[[3]]], "properties": {"name": "C"}}
    ]},
    "land": {"type": "GeometryCollection", "geometries": []}
  }
})";

// Builds a whole atlas file in memory, with the fixture's lines for each of the three sources and
// four names given out of importance order, so the reader's sort can be checked. The Lake carries
// kWater in its flags.
std::vector<char> fixtureFile() {
    auto lines = atlas::topologyLines(nlohmann::json::parse(kTopology));
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(lines);
    std::array<std::vector<atlas::Polyline>, kSourceCount> sources{*lines, *lines, *lines};
    std::vector<atlas::NameInput> names{
        {"Small Town", 1.0, 2.0, 40000, NameKind::City, 0},
        {"Ocean", -10.5, -150.25, 45000000, NameKind::Ocean, 0},
        {"Tōkyō", 35.6895, 139.6917, 8000000, NameKind::Capital, 0},
        {"Lake", 5, 5, 100, NameKind::Feature, kWater},
    };
    return atlas::buildAtlas(sources, names);
}

// Arc 2 is the single border shared by A and B. The coasts are arcs 0 and 1 and arc 3 without its
// part along the meridian. The inner check refuses any segment with both ends within 0.01 degree
// of ±180.
TEST(AtlasFile, CoastsAndBordersByTheirUseAndNoCutAlongTheMeridian) {
    const auto lines = atlas::topologyLines(nlohmann::json::parse(kTopology));
    ASSERT_TRUE(lines);
    int borders = 0, coasts = 0;
    for (const atlas::Polyline& l : *lines) {
        (l.kind == LineKind::Border ? borders : coasts)++;
        // Writing i + 1 < size keeps an empty polyline from wrapping the unsigned bound.
        for (std::size_t i = 0; i + 1 < l.points.size(); ++i)
            EXPECT_FALSE(std::abs(l.points[i].lon) >= 179.99 &&
                         std::abs(l.points[i + 1].lon) >= 179.99)
                << "a segment along the cut";
    }
    EXPECT_EQ(borders, 1);
    EXPECT_EQ(coasts, 3); // A's, B's and what is left of C's
}

// Each text is either not an object or lacks part of the expected topology, and each must give an
// empty result rather than lines.
TEST(AtlasFile, NotATopologyGivesNothing) {
    for (const char* text :
         {R"([])", R"({"arcs": []})", R"({"arcs": [[[0]]], "objects": {"countries":
         {"geometries": []}}})",
          R"({"arcs": [], "objects": {}})"})
        EXPECT_FALSE(atlas::topologyLines(nlohmann::json::parse(text))) << text;
}

// At the finest level, kLevelCount - 1, each point must lie on the unit sphere (squared length
// within 1e-3 of 1) and inside its chunk's cap, meaning its dot product with the chunk centre is
// at least cosRadius.
TEST(AtlasFile, ReadsBackLinesOnTheGlobeAndNamesMostImportantFirst) {
    std::string error;
    const auto data = AtlasData::fromBytes(fixtureFile(), &error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->levelCount(), kLevelCount);
    int segments = 0;
    for (const ChunkRecord& c : data->chunks(kLevelCount - 1)) {
        const Vec3 centre{c.centre[0], c.centre[1], c.centre[2]};
        for (const RunRecord& r : data->runs(c))
            for (std::uint32_t i = 0; i < r.pointCount; ++i) {
                const Vec3 p = data->point(r.firstPoint + i);
                EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-3f);
                EXPECT_GE(p.x * centre.x + p.y * centre.y + p.z * centre.z, c.cosRadius)
                    << "a point outside its chunk's cap";
            }
        segments += static_cast<int>(c.segments);
    }
    // Arcs 0 and 1 give two segments each, arc 2 gives one, and what is left of arc 3 gives one.
    EXPECT_EQ(segments, (2 + 2 + 1 + 1) * 5); // 10-degree segments in 2-degree pieces
    // The first point of the first coast, (0, 0), faces the model's -Z.
    const Vec3 origin = globePoint(0, 0);
    EXPECT_NEAR(origin.z, -1.0f, 1e-6f);
    EXPECT_NEAR(globePoint(0, 90).x, -1.0f, 1e-6f); // east toward -X
    // Together these fix the axes that globePoint uses: latitude 0 and longitude 0 give -Z, east
    // 90 gives -X, and the north pole gives +Y.
    EXPECT_NEAR(globePoint(90, 0).y, 1.0f, 1e-6f);

    const auto& names = data->names();
    // Names come back sorted by importance, highest first: Ocean (45000000), then Tōkyō (8000000),
    // with the Lake (100) last and its flags kept. The position survives within 1e-4 degrees.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].text, "Ocean");
    EXPECT_EQ(names[1].text, "Tōkyō");
    EXPECT_EQ(names[1].kind, NameKind::Capital);
    EXPECT_NEAR(names[1].lat, 35.6895f, 1e-4f);
    EXPECT_NEAR(names[1].lon, 139.6917f, 1e-4f);
    EXPECT_EQ(names[3].flags, kWater);
}

// A border along a parallel, and a coast across the 180th meridian: read
// back at every level, each segment stays on the map's line (its chord's
// middle within a tenth of a degree of the 49th parallel, where one chord
// end to end bows 0.84 degrees north) and none goes the long way round.
TEST(AtlasFile, LongSegmentsFollowTheMapsLine) {
    // Points are written longitude first. The border spans 27.6 degrees along latitude 49. The
    // coast goes from 170 to -170, which is 20 degrees across the meridian or 340 the long way.
    std::vector<atlas::Polyline> lines{
        {{{-122.8, 49}, {-95.2, 49}}, LineKind::Border},
        {{{170, -17}, {-170, -17}}, LineKind::Coast},
    };
    std::string error;
    // No names are given, and the same lines serve each source.
    const auto data = AtlasData::fromBytes(atlas::buildAtlas({lines, lines, lines}, {}), &error);
    ASSERT_TRUE(data) << error;
    // Latitude comes from the normalised y, because a chord's middle lies inside the sphere rather
    // than on it.
    const auto latOf = [](Vec3 p) {
        return std::asin(p.y / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z)) * 180 / M_PI;
    };
    for (std::size_t level = 0; level < data->levelCount(); ++level) {
        int borderSegments = 0;
        for (const ChunkRecord& c : data->chunks(level))
            for (const RunRecord& r : data->runs(c))
                for (std::uint32_t i = 0; i + 1 < r.pointCount; ++i) {
                    const Vec3 a = data->point(r.firstPoint + i);
                    const Vec3 b = data->point(r.firstPoint + i + 1);
                    const Vec3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
                    // Longitude here is atan2(-x, -z), because longitude 0 faces -Z and east is
                    // -X; a coast chord whose middle stays beyond 169.9 degrees crossed at 180 and
                    // did not pass through 0.
                    if (r.kind == static_cast<std::uint8_t>(LineKind::Border)) {
                        ++borderSegments;
                        EXPECT_NEAR(latOf(mid), 49.0, 0.1) << "level " << level;
                    } else {
                        // Across the meridian the chord's middle lies near 180.
                        EXPECT_GT(std::abs(std::atan2(-mid.x, -mid.z)) * 180 / M_PI, 169.9)
                            << "level " << level;
                    }
                }
        // Every level must split the border into at least two pieces, because a single chord would
        // bow 0.84 degrees north and fail the 0.1 check.
        EXPECT_GE(borderSegments, 2) << "level " << level;
    }
}

// Every prefix, from empty to one byte short, must be refused and must set an error.
TEST(AtlasFile, EveryTruncationIsRefused) {
    const std::vector<char> whole = fixtureFile();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        std::string error;
        const bool read =
            AtlasData::fromBytes(std::vector<char>(whole.begin(), whole.begin() + size), &error)
                .has_value();
        EXPECT_FALSE(read) << "cut at " << size;
        EXPECT_FALSE(error.empty());
    }
}

// Section offsets are worked out from the header. Level records follow the header, chunk records
// follow kLevelCount level records, and run records follow chunkCount chunk records. Then come
// pointCount points of 6 bytes each, and the names start at the next multiple of 4.
TEST(AtlasFile, DamagedFieldsAreRefused) {
    const std::vector<char> whole = fixtureFile();
    Header h{};
    std::memcpy(&h, whole.data(), sizeof h);
    const std::size_t levels = sizeof h;
    const std::size_t chunks = levels + kLevelCount * sizeof(LevelRecord);
    const std::size_t runs = chunks + h.chunkCount * sizeof(ChunkRecord);
    std::size_t names = runs + h.runCount * sizeof(RunRecord) + h.pointCount * 6;
    // Rounds up to a multiple of 4: for example, 1234 + 3 = 1237, masked gives 1236.
    names = (names + 3) & ~std::size_t{3};
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        // Four bytes are written unless a case sets a width, as the kind case does with 1.
        std::size_t width = 4;
    };
    // Each case overwrites one field of a valid file: counts larger than the file can hold,
    // records pointing past their sections, a segments value unlike the builder's, a kind byte of
    // 0xFF, and an out-of-range latitude.
    const Case cases[] = {
        {"magic", 0, 0x21212121},
        {"version", offsetof(Header, version), kAtlasVersion + 1},
        {"chunk count", offsetof(Header, chunkCount), 0xFFFFFFFF},
        {"point count", offsetof(Header, pointCount), 0x7FFFFFFF},
        {"text bytes", offsetof(Header, textBytes), 0xFFFFFF00},
        {"level past the chunks", levels + offsetof(LevelRecord, chunkCount), 1000},
        {"chunk past the runs", chunks + offsetof(ChunkRecord, runCount), 1000},
        {"chunk of another size", chunks + offsetof(ChunkRecord, segments), 99999},
        {"run past the points", runs + offsetof(RunRecord, firstPoint), 0xFFFFFFF0},
        {"name past the text", names + offsetof(NameRecord, textOffset), 0xFFFFFFF0},
        {"name of no kind", names + offsetof(NameRecord, kind), 0xFF, 1},
        {"latitude past the pole", names + offsetof(NameRecord, latE5), 9000001},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = whole;
        // Checks four bytes of room even for the one-byte case, so the write always stays inside
        // the file.
        ASSERT_LE(c.at + 4, bytes.size()) << c.what;
        std::memcpy(bytes.data() + c.at, &c.value, c.width); // little-endian

        std::string error;
        EXPECT_FALSE(AtlasData::fromBytes(std::move(bytes), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AtlasFile, MissingFileGivesAReason) {
    std::string error;
    // load on a missing path must fail and give a reason.
    EXPECT_FALSE(AtlasData::load("/nonexistent/atlas.bin", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace terrabo
