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
    const auto k = static_cast<std::int16_t>(kind);
    // Seen from the second end the direction turns round; the kind carries
    // a mark of that end so the shader turns the sides back.
    const auto k2 = static_cast<std::int16_t>(kind + 4);
    const std::int16_t pa[3] = {q(a.x), q(a.y), q(a.z)}, pb[3] = {q(b.x), q(b.y), q(b.z)};
    vertices.push_back({{pa[0], pa[1], pa[2]}, {pb[0], pb[1], pb[2]}, -1, k});
    vertices.push_back({{pa[0], pa[1], pa[2]}, {pb[0], pb[1], pb[2]}, 1, k});
    vertices.push_back({{pb[0], pb[1], pb[2]}, {pa[0], pa[1], pa[2]}, 1, k2});
    vertices.push_back({{pb[0], pb[1], pb[2]}, {pa[0], pa[1], pa[2]}, -1, k2});
    for (int i : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<std::uint16_t>(base + i));
}

} // namespace terrabo
