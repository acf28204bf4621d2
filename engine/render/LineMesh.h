#pragma once

#include "base/Vec.h"

#include <cstdint>
#include <vector>

namespace terrabo {

// One corner of a thick line segment on a sphere: its end and the other end
// as unit vectors times 32767, each with a fourth value, so that both are
// two 4-byte aligned attributes (a driver may copy misaligned ones at every
// draw). The vertex shader spreads the corners a fixed number of pixels
// apart, so the line keeps its width at every zoom (GL ES lines may be one
// pixel at most).
struct LineVertex {
    std::int16_t point[4]; // w: the side of the line, -32767 left, 32767 right
    std::int16_t other[4]; // w: the kind times 4096; 4 more at the second end
};

// Four corners and six indices a segment; at most 16384 segments, so the
// indices stay 16-bit. The renderer copies it into GPU buffers at first draw
// and keeps them until releaseLines.
struct LineMesh {
    std::vector<LineVertex> vertices;
    std::vector<std::uint16_t> indices;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
    bool inGpu() const { return vertexBuffer != 0; }
    void addSegment(Vec3 a, Vec3 b, int kind);
};

inline constexpr int kLineKinds = 3;

struct LineStyle {
    float radius = 1.0f;                 // of the sphere, in model units
    float width[kLineKinds] = {1, 1, 1}; // in pixels, per kind
    Color4F color[kLineKinds] = {};      // not premultiplied
    float opacity = 1.0f;
};

} // namespace terrabo
