#include "engine3d/GlobeLines.h"

#include "engine/render/Damage.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace terrabo {
namespace {
// GPU meshes beyond this many segments give back those out of sight.
constexpr std::size_t kKeptSegments = 60000;

// Whether a chunk's cap lies wholly beside, above or below the view: the
// ball through its rim round its centre, mapped into clip space.
bool outsideView(const Mat4& toClip, const atlasfile::ChunkRecord& c, float radius) {
    const float sinHalf = std::sqrt(std::max(0.0f, (1.0f - c.cosRadius) * 0.5f));
    const float ball = 2.0f * radius * sinHalf * 1.05f + 0.01f * radius;
    const Vec3 p{c.centre[0] * radius, c.centre[1] * radius, c.centre[2] * radius};
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = toClip.at(row, 0) * p.x + toClip.at(row, 1) * p.y + toClip.at(row, 2) * p.z +
                    toClip.at(row, 3);
    // Within the ball x moves by at most sx * ball and w by at most ball (the
    // view is rigid), so |x| > w holds for every point when it holds for these.
    auto reach = [&](int row) {
        return (std::abs(toClip.at(row, 0)) + std::abs(toClip.at(row, 1)) +
                std::abs(toClip.at(row, 2))) *
               ball;
    };
    const float w = clip[3] + ball;
    return std::abs(clip[0]) - reach(0) > w || std::abs(clip[1]) - reach(1) > w;
}
} // namespace

GlobeLines::GlobeLines(std::shared_ptr<const AtlasData> data, float radius)
    : Node3D("Lines"), data_(std::move(data)), radius_(radius) {
    style.radius = radius;
}

// The GPU copies go with the context, which may be gone by now.
GlobeLines::~GlobeLines() = default;

void GlobeLines::setLevel(int level) {
    if (!data_ || level < 0 || static_cast<std::size_t>(level) >= data_->levelCount())
        level = -1;
    if (level == level_)
        return;
    level_ = level;
    noteSceneChange();
}

LineMesh* GlobeLines::meshFor(int level, std::size_t chunk) {
    auto& slot = built_[{level, chunk}];
    if (slot)
        return slot.get();
    slot = std::make_unique<LineMesh>();
    const atlasfile::ChunkRecord& c = data_->chunks(static_cast<std::size_t>(level))[chunk];
    slot->vertices.reserve(std::size_t{c.segments} * 4);
    slot->indices.reserve(std::size_t{c.segments} * 6);
    for (const atlasfile::RunRecord& run : data_->runs(c)) {
        Vec3 last = data_->point(run.firstPoint);
        for (std::uint32_t i = 1; i < run.pointCount; ++i) {
            const Vec3 next = data_->point(run.firstPoint + i);
            slot->addSegment(last, next, run.kind);
            last = next;
        }
    }
    builtSegments_ += c.segments;
    return slot.get();
}

void GlobeLines::drawContent(Renderer& renderer, const Mat4& transform) {
    if (renderer_ != &renderer) {
        // Another renderer, another context: the old buffers mean nothing there.
        for (auto& [key, mesh] : built_)
            mesh->vertexBuffer = mesh->indexBuffer = 0;
        built_.clear();
        builtSegments_ = 0;
        renderer_ = &renderer;
        shownKey_ = 0;
    }
    const Mat4 toEye = renderer.view3D() * transform;
    const Mat4 toClip = renderer.projection3D() * toEye;
    // Each frame is measured, then drawn, and a still globe asks again and
    // again: the chunks in sight are chosen once for a view.
    Fingerprint view;
    view.add(toClip).add(level_).add(visible() && data_ != nullptr);
    if (view.value() != shownKey_) {
        shownKey_ = view.value();
        chooseChunks(renderer, toEye, toClip);
    }
    renderer.drawLines(meshes_, transform, style, look_);
}

void GlobeLines::chooseChunks(Renderer& renderer, const Mat4& toEye, const Mat4& toClip) {
    meshes_.clear();
    std::vector<std::size_t> shownChunks;
    int segments = 0;
    if (level_ >= 0 && data_ && visible()) {
        const Vec3 eye = toEye.rigidInverse().transformPoint({0, 0, 0}) * (1.0f / radius_);
        const float d = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        if (d > 1.0f) {
            const Vec3 dir = eye * (1.0f / d);
            const float horizon = std::acos(1.0f / d);
            const auto chunks = data_->chunks(static_cast<std::size_t>(level_));
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                const auto& c = chunks[i];
                const float cosAngle = std::clamp(
                    c.centre[0] * dir.x + c.centre[1] * dir.y + c.centre[2] * dir.z, -1.0f, 1.0f);
                const float reach = std::acos(std::clamp(c.cosRadius, -1.0f, 1.0f)) + horizon;
                if (std::acos(cosAngle) >= reach || outsideView(toClip, c, radius_))
                    continue;
                meshes_.push_back(meshFor(level_, i));
                shownChunks.push_back(i);
                segments += static_cast<int>(c.segments);
            }
        }
    }
    // Meshes of other levels, and out of sight when there are many, go.
    for (auto it = built_.begin(); it != built_.end();) {
        const bool current = it->first.first == level_;
        const bool seen =
            current && std::binary_search(shownChunks.begin(), shownChunks.end(), it->first.second);
        if (!current || (!seen && builtSegments_ > kKeptSegments)) {
            const auto& c =
                data_->chunks(static_cast<std::size_t>(it->first.first))[it->first.second];
            builtSegments_ -= std::min<std::size_t>(builtSegments_, c.segments);
            renderer.releaseLines(*it->second);
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    segmentsDrawn_ = segments;
    look_ = 1469598103934665603ull ^ static_cast<std::uint64_t>(level_ + 1);
    for (std::size_t i : shownChunks)
        look_ = (look_ ^ i) * 1099511628211ull;
}

} // namespace terrabo
