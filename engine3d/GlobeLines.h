#pragma once

#include "engine/render/LineMesh.h"
#include "engine3d/AtlasData.h"
#include "engine3d/Node3D.h"

#include <map>
#include <memory>

namespace terrabo {

// The atlas's coasts and borders on a globe, as a child of the globe's node:
// one level of detail at a time, only the chunks on the side facing the
// camera, each made into a GPU mesh when first seen.
class GlobeLines : public Node3D {
  public:
    GlobeLines(std::shared_ptr<const AtlasData> data, float radius);
    ~GlobeLines() override;

    // -1 draws nothing. A new level is made whole before it is first drawn,
    // so the old one shows up to that frame and nothing flickers.
    void setLevel(int level);
    int level() const { return level_; }
    // Segments in the chunks drawn by the last frame.
    int segmentsDrawn() const { return segmentsDrawn_; }

    LineStyle style;
    void drawContent(Renderer& renderer, const Mat4& transform) override;

  private:
    LineMesh* meshFor(int level, std::size_t chunk);
    // The chunks in sight from this view, made into meshes, and the others
    // of too many given back.
    void chooseChunks(Renderer& renderer, const Mat4& toEye, const Mat4& toClip);

    std::shared_ptr<const AtlasData> data_;
    float radius_;
    int level_ = -1;
    int segmentsDrawn_ = 0;
    Renderer* renderer_ = nullptr;
    std::map<std::pair<int, std::size_t>, std::unique_ptr<LineMesh>> built_;
    std::size_t builtSegments_ = 0;
    // The view the chunks were last chosen for, what it chose, and a
    // fingerprint of that choice.
    std::uint64_t shownKey_ = 0;
    std::vector<LineMesh*> meshes_;
    std::uint64_t look_ = 0;
};

} // namespace terrabo
