/*
 * Turns country outlines from a TopoJSON topology into polylines, and packs polylines and place
 * names into one binary atlas buffer. topologyLines decodes every arc and counts how many country
 * geometries use it, which makes it a border or a coast. It drops the segments that lie along the
 * map's cuts. buildAtlas runs each level through the same steps: it drops short lines, simplifies
 * and then densifies the rest, splits them by lat/lon cell into runs of unit-sphere points, and
 * groups those runs into chunks with a bounding cone. It then sorts the names by importance and
 * writes every table in a fixed order.
 */
#include "tools/atlas/AtlasBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace terrabo::atlas {
namespace {
using namespace atlasfile;
using Json = nlohmann::json;

struct V3 {
    double x = 0, y = 0, z = 0;
};

// Degrees to a point on the unit sphere with y toward the north pole: (lon 0, lat 0) gives (0, 0,
// -1), lon 90 on the equator gives (-1, 0, 0), and lat 90 gives (0, 1, 0).
V3 unitOf(LonLat p) {
    const double lat = p.lat * M_PI / 180.0, lon = p.lon * M_PI / 180.0;
    return {-std::sin(lon) * std::cos(lat), std::sin(lat), -std::cos(lon) * std::cos(lat)};
}

// A segment along a cut of the map rather than a line on the Earth.
bool isCut(LonLat a, LonLat b, double southEdge) {
    // A segment counts as a cut when both of its ends are within 0.01 degree of the antimeridian,
    // so (179.995, 10) to (-179.999, 12) is one. It also counts when both ends lie at the southern
    // edge or below -89.9.
    const bool antimeridian = std::abs(a.lon) >= 179.99 && std::abs(b.lon) >= 179.99;
    const bool south = a.lat <= southEdge + 0.01 && b.lat <= southEdge + 0.01;
    return antimeridian || south || (a.lat <= -89.9 && b.lat <= -89.9);
}

// TopoJSON writes a reversed arc as a negative index, and ~i recovers the arc: -1 gives 0 and -3
// gives 2. Nested arrays of polygons and multipolygons are walked recursively, and indices out of
// range are ignored. An arc that two geometries reference ends with a count of 2.
void countArcs(const Json& arcs, std::vector<int>& uses) {
    if (arcs.is_number_integer()) {
        long long i = arcs.get<long long>();
        if (i < 0)
            i = ~i;
        if (i >= 0 && static_cast<std::size_t>(i) < uses.size())
            ++uses[static_cast<std::size_t>(i)];
        return;
    }
    if (arcs.is_array())
        for (const Json& a : arcs)
            countArcs(a, uses);
}

// A straight line of the map (a border along a parallel, say) drawn as one
// chord between its ends would bow toward the pole as a great circle does,
// by most of a degree over the 49th parallel's 28: the long segments are cut
// into pieces no longer than `longest` degrees, along the map's line.
std::vector<LonLat> densified(const std::vector<LonLat>& pts, double longest) {
    std::vector<LonLat> out;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) {
            const LonLat a = pts[i - 1], b = pts[i];
            // The step is wrapped the short way round. From lon 170 to -170 it is -340 + 360 = 20,
            // so the line crosses the antimeridian instead of circling the globe.
            double dLon = b.lon - a.lon;
            if (dLon > 180)
                dLon -= 360;
            else if (dLon < -180)
                dLon += 360;
            // The span is the larger of the lon and lat change in plain degrees. A span of 20 with
            // longest 8 gives ceil(2.5) = 3 pieces, which adds points at t = 1/3 and 2/3: 176.67
            // and 183.33, and the second wraps to -176.67. A repeated point gives 0 pieces and
            // adds nothing.
            const double span = std::max(std::abs(dLon), std::abs(b.lat - a.lat));
            const int pieces = static_cast<int>(std::ceil(span / longest));
            for (int k = 1; k < pieces; ++k) {
                const double t = static_cast<double>(k) / pieces;
                double lon = a.lon + dLon * t;
                if (lon > 180)
                    lon -= 360;
                else if (lon < -180)
                    lon += 360;
                out.push_back({lon, a.lat + (b.lat - a.lat) * t});
            }
        }
        out.push_back(pts[i]);
    }
    return out;
}

// Douglas-Peucker in degrees: points closer than `tolerance` to the line
// through their neighbours kept go; the ends stay.
std::vector<LonLat> simplified(const std::vector<LonLat>& pts, double tolerance) {
    // Inputs with no tolerance or fewer than three points have nothing between their ends to drop,
    // so they come back unchanged.
    if (tolerance <= 0 || pts.size() < 3)
        return pts;
    std::vector<char> keep(pts.size(), 0);
    keep.front() = keep.back() = 1;
    // An explicit stack of index ranges replaces recursion. Each range looks for its interior
    // point farthest from the chord a–b. If that point lies beyond tolerance, it is kept and both
    // halves are examined.
    std::vector<std::pair<std::size_t, std::size_t>> todo{{0, pts.size() - 1}};
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        const double dx = pts[b].lon - pts[a].lon, dy = pts[b].lat - pts[a].lat;
        const double len = std::sqrt(dx * dx + dy * dy);
        double worst = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double px = pts[i].lon - pts[a].lon, py = pts[i].lat - pts[a].lat;
            // Perpendicular distance comes from the cross product over the chord length. When the
            // ends coincide, as on a closed ring, the distance to a is used instead.
            const double d = len > 0 ? std::abs(px * dy - py * dx) / len : std::hypot(px, py);
            if (d > worst)
                worst = d, at = i;
        }
        if (worst > tolerance) {
            keep[at] = 1;
            todo.push_back({a, at});
            todo.push_back({at, b});
        }
    }
    std::vector<LonLat> out;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (keep[i])
            out.push_back(pts[i]);
    return out;
}

// Appends the value's raw bytes in host layout and byte order, padding included.
template <class T> void put(std::vector<char>& out, const T& value) {
    const auto* p = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// Zero-fills to a 4-byte multiple. This matters after the 16-bit points, whose total can end 2
// bytes short.
void pad4(std::vector<char>& out) {
    while (out.size() % 4)
        out.push_back(0);
}
} // namespace

std::optional<std::vector<Polyline>> topologyLines(const Json& topology) {
    if (!topology.is_object())
        return std::nullopt;
    const auto arcsIt = topology.find("arcs");
    const auto objects = topology.find("objects");
    if (arcsIt == topology.end() || !arcsIt->is_array() || objects == topology.end() ||
        !objects->is_object() || !objects->contains("countries"))
        return std::nullopt;
    // Without a "transform" the positions are absolute degrees. With one, each position is a delta
    // from the previous one in integer units, and the running sum times scale plus translate gives
    // degrees: scale 0.01 and translate -180 turn a sum of 100 into lon -179.
    double sx = 1, sy = 1, tx = 0, ty = 0;
    bool quantized = false;
    if (auto t = topology.find("transform"); t != topology.end() && t->is_object()) {
        const Json& s = (*t)["scale"];
        const Json& tr = (*t)["translate"];
        if (!s.is_array() || s.size() != 2 || !tr.is_array() || tr.size() != 2)
            return std::nullopt;
        sx = s[0].get<double>(), sy = s[1].get<double>();
        tx = tr[0].get<double>(), ty = tr[1].get<double>();
        quantized = true;
    }
    const Json& arcs = *arcsIt;
    // Only references from the "countries" geometries count. Arcs left at zero are skipped below.
    std::vector<int> uses(arcs.size(), 0);
    const Json& countries = (*objects)["countries"];
    if (!countries.is_object() || !countries.contains("geometries") ||
        !countries["geometries"].is_array())
        return std::nullopt;
    for (const Json& g : countries["geometries"])
        if (g.is_object() && g.contains("arcs"))
            countArcs(g["arcs"], uses);

    std::vector<std::vector<LonLat>> decoded;
    // The lowest latitude of any decoded point serves as the southern cut edge for isCut.
    double south = 90;
    decoded.reserve(arcs.size());
    for (const Json& arc : arcs) {
        std::vector<LonLat> pts;
        // Deltas restart at each arc, so the running position does too.
        double x = 0, y = 0;
        if (!arc.is_array())
            return std::nullopt;
        for (const Json& p : arc) {
            if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
                return std::nullopt;
            if (quantized) {
                x += p[0].get<double>(), y += p[1].get<double>();
                pts.push_back({x * sx + tx, y * sy + ty});
            } else {
                pts.push_back({p[0].get<double>(), p[1].get<double>()});
            }
            south = std::min(south, pts.back().lat);
        }
        decoded.push_back(std::move(pts));
    }

    std::vector<Polyline> lines;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (uses[i] == 0)
            continue;
        const LineKind kind = uses[i] >= 2 ? LineKind::Border : LineKind::Coast;
        Polyline current{{}, kind};
        const auto& pts = decoded[i];
        // A cut segment closes the current polyline, kept only if it has two points, and starts a
        // new one. With P1–P2 cut, the points P0..P3 become [P0, P1] and [P2, P3]. An arc that is
        // all cuts yields nothing.
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            if (isCut(pts[k], pts[k + 1], south)) {
                if (current.points.size() >= 2)
                    lines.push_back(std::move(current));
                current = {{}, kind};
                continue;
            }
            if (current.points.empty())
                current.points.push_back(pts[k]);
            current.points.push_back(pts[k + 1]);
        }
        if (current.points.size() >= 2)
            lines.push_back(std::move(current));
    }
    return lines;
}

std::vector<char> buildAtlas(const std::array<std::vector<Polyline>, kSourceCount>& sources,
                             std::vector<NameInput> names) {
    // Chunks small enough that the far side of the globe is left out whole
    // (half the segments when the whole globe shows), fine levels in smaller
    // ones still, so a near view uploads and draws only what it can show.
    constexpr double kCellDegrees[kLevelCount] = {45, 45, 20, 20, 8};
    // Detail finer than a point or so at the nearest zoom of each level
    // (lineLevelFor) only costs: every segment is two triangles, and a
    // software rasteriser pays for each one however small.
    constexpr double kTolerance[kLevelCount] = {1.1, 0.45, 0.12, 0.05, 0.035};
    // Lines shorter than this are specks at the zoom of the level: left out.
    constexpr double kShortest[kLevelCount] = {2.5, 1.5, 0.2, 0.1, 0};
    // Longer segments would bow off the map's line by more than a fifth of
    // a point at the nearest zoom of the level.
    constexpr double kLongest[kLevelCount] = {10, 8, 6, 4, 2};
    constexpr std::size_t kMaxRunPoints = 4096;
    constexpr std::uint32_t kMaxChunkSegments = 16384; // 4 vertices each in 16-bit indices

    struct Run {
        std::vector<V3> points;
        LineKind kind;
    };
    std::vector<LevelRecord> levelRecords;
    std::vector<ChunkRecord> chunks;
    std::vector<RunRecord> runs;
    std::vector<std::int16_t> points;

    for (std::size_t level = 0; level < kLevelCount; ++level) {
        const double cell = kCellDegrees[level];
        std::map<std::pair<int, int>, std::vector<Run>> byCell;
        for (const Polyline& source : sources[kLevelSource[level]]) {
            // Size is measured cheaply as the largest lon or lat distance from the first point.
            // Level 0 drops lines that stay within 2.5 degrees of it, and level 4 keeps all lines.
            double extent = 0;
            for (const LonLat& p : source.points)
                extent = std::max({extent, std::abs(p.lon - source.points.front().lon),
                                   std::abs(p.lat - source.points.front().lat)});
            if (extent < kShortest[level])
                continue;
            // Simplifying first keeps the points that densified adds to bound segment length from
            // being removed again.
            const Polyline line{
                densified(simplified(source.points, kTolerance[level]), kLongest[level]),
                source.kind};
            Run run{{}, line.kind};
            std::pair<int, int> runCell{};
            auto close = [&]() {
                if (run.points.size() >= 2)
                    byCell[runCell].push_back(run);
                run.points.clear();
            };
            for (std::size_t k = 0; k < line.points.size(); ++k) {
                const LonLat p = line.points[k];
                // Row comes from lat + 90 and column from lon + 180, each over the cell size. With
                // 45-degree cells, lon 10, lat 50 falls in row floor(140/45) = 3, column
                // floor(190/45) = 4.
                const std::pair<int, int> c{static_cast<int>(std::floor((p.lat + 90) / cell)),
                                            static_cast<int>(std::floor((p.lon + 180) / cell))};
                // A point that enters a new cell, or arrives when the run is full, ends the
                // current run and also starts the next. Both runs share it, so no segment is lost
                // at the boundary.
                if (!run.points.empty() && (c != runCell || run.points.size() >= kMaxRunPoints)) {
                    // The segment into the next cell belongs to the run before.
                    const V3 last = unitOf(p);
                    run.points.push_back(last);
                    close();
                    run.points.push_back(last);
                    runCell = c;
                    continue;
                }
                if (run.points.empty())
                    runCell = c;
                run.points.push_back(unitOf(p));
            }
            close();
        }

        // A level's chunks sit contiguously in chunks, starting at the count so far.
        LevelRecord record{static_cast<std::uint32_t>(chunks.size()), 0};
        for (auto& [where, cellRuns] : byCell) {
            std::size_t r = 0;
            // Runs of one cell fill a chunk until one more would pass kMaxChunkSegments. The first
            // run is always taken, so every chunk holds at least one.
            while (r < cellRuns.size()) {
                ChunkRecord chunk{};
                chunk.firstRun = static_cast<std::uint32_t>(runs.size());
                V3 sum;
                std::vector<V3> all;
                while (r < cellRuns.size()) {
                    const Run& run = cellRuns[r];
                    const auto segs = static_cast<std::uint32_t>(run.points.size() - 1);
                    if (chunk.segments > 0 && chunk.segments + segs > kMaxChunkSegments)
                        break;
                    // Points are stored as three int16 each, so the index of the run's first point
                    // is the coordinate count divided by 3.
                    runs.push_back({static_cast<std::uint32_t>(points.size() / 3),
                                    static_cast<std::uint16_t>(run.points.size()),
                                    static_cast<std::uint8_t>(run.kind), 0});
                    for (const V3& v : run.points) {
                        for (double c : {v.x, v.y, v.z})
                            points.push_back(
                                static_cast<std::int16_t>(std::lround(c * kPointScale)));
                        sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z};
                        all.push_back(v);
                    }
                    chunk.segments += segs;
                    ++chunk.runCount;
                    ++r;
                }
                // The centre is the normalised sum of the chunk's unrounded points. When the sum
                // is near zero, the first point stands in.
                const double len = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
                V3 centre = len > 1e-9 ? V3{sum.x / len, sum.y / len, sum.z / len} : all.front();
                // cosRadius ends as the smallest dot product with the centre, the cosine of the
                // widest angle to any point. If every point is within 30 degrees, it is about
                // 0.866.
                double cosRadius = 1;
                for (const V3& v : all)
                    cosRadius =
                        std::min(cosRadius, v.x * centre.x + v.y * centre.y + v.z * centre.z);
                chunk.centre[0] = static_cast<float>(centre.x);
                chunk.centre[1] = static_cast<float>(centre.y);
                chunk.centre[2] = static_cast<float>(centre.z);
                // A little room for the rounding of the points.
                chunk.cosRadius = static_cast<float>(std::max(-1.0, cosRadius - 1e-3));
                chunks.push_back(chunk);
                ++record.chunkCount;
            }
        }
        levelRecords.push_back(record);
    }

    // Most important names come first. The stable sort keeps input order among ties.
    std::stable_sort(names.begin(), names.end(), [](const NameInput& a, const NameInput& b) {
        return a.importance > b.importance;
    });
    std::vector<NameRecord> nameRecords;
    std::string text;
    for (const NameInput& n : names) {
        // Names that are empty, longer than 200 bytes, or placed at non-finite coordinates are
        // dropped.
        if (n.text.empty() || n.text.size() > 200 || !std::isfinite(n.lat) || !std::isfinite(n.lon))
            continue;
        NameRecord r{};
        // Stored in units of 1e-5 degree after clamping, so lat 51.5074 becomes 5150740.
        r.latE5 = static_cast<std::int32_t>(std::lround(std::clamp(n.lat, -90.0, 90.0) * 1e5));
        r.lonE5 = static_cast<std::int32_t>(std::lround(std::clamp(n.lon, -180.0, 180.0) * 1e5));
        r.importance = n.importance;
        // All texts share one blob with no separators, and each record locates its own text by
        // offset and length.
        r.textOffset = static_cast<std::uint32_t>(text.size());
        r.textLength = static_cast<std::uint16_t>(n.text.size());
        r.kind = static_cast<std::uint8_t>(n.kind);
        r.flags = n.flags;
        text += n.text;
        nameRecords.push_back(r);
    }

    // Order written: header, level records, chunks, runs, points, zero padding, name records, then
    // the text blob.
    std::vector<char> out;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kAtlasVersion;
    h.chunkCount = static_cast<std::uint32_t>(chunks.size());
    h.runCount = static_cast<std::uint32_t>(runs.size());
    h.pointCount = static_cast<std::uint32_t>(points.size() / 3);
    h.nameCount = static_cast<std::uint32_t>(nameRecords.size());
    h.textBytes = static_cast<std::uint32_t>(text.size());
    put(out, h);
    for (const auto& r : levelRecords)
        put(out, r);
    for (const auto& c : chunks)
        put(out, c);
    for (const auto& r : runs)
        put(out, r);
    for (std::int16_t p : points)
        put(out, p);
    pad4(out);
    for (const auto& n : nameRecords)
        put(out, n);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

} // namespace terrabo::atlas
