#pragma once

#include "engine/LabelPlacer.h"
#include "engine/Node.h"
#include "engine/TextAtlas.h"
#include "engine/render/Renderer.h"
#include "engine3d/AtlasData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace terrabo {

class Camera;
class GlobeLines;
class Node3D;

// What the globe shows at a zoom, as points a degree spans on screen: the
// level of its lines (0 coarse to 4 fine) and whether a name is worth its room.
int lineLevelFor(float pointsPerDegree);
// The zoom from which a name is shown, in points a degree.
float shownFrom(const AtlasData::Name& name);
const char* nameKindText(atlasfile::NameKind kind);

// The names on the globe: chosen for the zoom, placed clear of each other and
// of what the overlay reserves, faded in and out, drawn in one batch from a
// texture of their pictures. Also steers the lines' level of detail.
class AtlasNames : public Node {
  public:
    // The atlas file is read after the first frame, so the globe shows first.
    AtlasNames(std::string path, Camera* camera, Node3D* globe, float radius);
    ~AtlasNames() override;

    // Rectangles no name may cover, in points, origin top left.
    std::function<std::vector<Rect>()> reserved;
    // The found place's name, which its red label already shows: no name
    // of that text is drawn again.
    std::function<std::optional<std::string>()> placeName;

    void setShown(bool shown);
    bool shown() const { return shown_; }

    struct Drawn {
        std::string text;
        atlasfile::NameKind kind{};
        Rect box; // origin top left
        Vec2 anchor;
        float opacity = 0;
    };
    const std::vector<Drawn>& drawn() const { return drawn_; }
    // The level of the lines drawn ("110m", "50m", "10m") or null.
    const char* lineLevel() const;
    int lineSegments() const;

    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform) override;

  private:
    struct Entry {
        Vec3 unit;
        float from = 0; // points a degree
        float priority = 0;
        std::uint32_t index = 0;
    };
    void load();
    int levelFor() const;
    void layout(float dt);
    // By name and size: name * 2, plus one for a small globe's type.
    std::uint64_t keyOf(std::uint32_t name) const;
    // Points; zero for a name that can never be drawn.
    Size sizeOf(std::uint32_t name);
    const TextAtlas::Slot* rasterOf(std::uint32_t name, bool& budget);

    std::string path_;
    bool loaded_ = false;
    bool atlasFull_ = false;
    std::shared_ptr<const AtlasData> data_;
    Camera* camera_;
    Node3D* globe_;
    float radius_;
    GlobeLines* lines_;
    bool shown_ = true;
    std::vector<Entry> entries_; // by `from`, smallest first
    LabelPlacer placer_;
    std::unique_ptr<TextAtlas> atlas_;
    float atlasScale_ = 0;
    std::unordered_map<std::uint64_t, TextAtlas::Slot> rasters_;
    std::unordered_map<std::uint64_t, Size> sizes_;
    bool small_ = false;
    std::optional<TextAtlas::Slot> dots_[2];
    // The names on screen after the last frame, with where their box lay
    // from their anchor.
    std::vector<std::uint32_t> lastShown_;
    std::unordered_map<std::uint32_t, Vec2> lastOffset_;
    std::vector<Drawn> drawn_;
    std::vector<BatchVertex> corners_;
    long long laidOutFrame_ = -1;
    // What the last layout was made for, and whether it has come to rest.
    std::uint64_t layoutKey_ = 0;
    bool settled_ = false;
    int rasterBudget_ = 0;
    std::uint64_t reservedHash_ = 0;
};

} // namespace terrabo
