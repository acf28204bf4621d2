#include "engine/render/LineMesh.h"

#include <cmath>

namespace terrabo {
namespace {
std::int16_t q(float v) {
    return static_cast<std::int16_t>(std::lround(v * 32767.0f));
}
} // namespace

void LineMesh::addSegment(Vec3 a, Vec3 b, int kind) {
    if (vertices.size() + 4 > 65536)
        return;
    const auto base = static_cast<std::uint16_t>(vertices.size());
    // Seen from the second end the direction turns round; the kind carries
    // a mark of that end so the shader turns the sides back.
    const auto k = static_cast<std::int16_t>(kind * 4096);
    const auto k2 = static_cast<std::int16_t>((kind + 4) * 4096);
    const std::int16_t pa[3] = {q(a.x), q(a.y), q(a.z)}, pb[3] = {q(b.x), q(b.y), q(b.z)};
    constexpr std::int16_t left = -32767, right = 32767;
    vertices.push_back({{pa[0], pa[1], pa[2], left}, {pb[0], pb[1], pb[2], k}});
    vertices.push_back({{pa[0], pa[1], pa[2], right}, {pb[0], pb[1], pb[2], k}});
    vertices.push_back({{pb[0], pb[1], pb[2], right}, {pa[0], pa[1], pa[2], k2}});
    vertices.push_back({{pb[0], pb[1], pb[2], left}, {pa[0], pa[1], pa[2], k2}});
    for (int i : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<std::uint16_t>(base + i));
}

} // namespace terrabo
