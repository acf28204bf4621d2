/*
 * Computes the box around a mesh's vertex positions and marks it known; a mesh without vertices
 * keeps its old box and flag.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace terrabo {

void Mesh::computeBounds() {
    // Uploaded meshes have no vertices left, so the box from before the upload stays.
    if (vertices.empty())
        return;
    Vec3 lo{vertices[0].position[0], vertices[0].position[1], vertices[0].position[2]};
    Vec3 hi = lo;
    for (const MeshVertex& v : vertices) {
        lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]),
              std::min(lo.z, v.position[2])};
        hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]),
              std::max(hi.z, v.position[2])};
    }
    boundsMin = lo;
    boundsMax = hi;
    boundsKnown = true;
}

} // namespace terrabo
