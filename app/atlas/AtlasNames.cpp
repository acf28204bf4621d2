#include "app/atlas/AtlasNames.h"

#include "engine/Director.h"
#include "engine/render/Damage.h"
#include "engine3d/Camera.h"
#include "engine3d/GlobeLines.h"
#include "engine3d/GlobeView.h"
#include "engine3d/MeshNode.h"
#include "engine3d/World.h"
#include "platform/Image.h"
#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace terrabo {
namespace {
using atlasfile::NameKind;

struct Style {
    float size;
    const char* font; // family, then the rasteriser's style words
    Color3B color;
};

Style styleOf(const AtlasData::Name& n) {
    switch (n.kind) {
    case NameKind::Ocean:
        return {11.0f, "Arial:italic:upper:spaced", {150, 200, 255}};
    case NameKind::Sea:
        return {10.0f, "Arial:italic", {160, 205, 255}};
    case NameKind::Country:
        return {11.0f, "Arial:bold:upper:spaced", {255, 238, 196}};
    case NameKind::Region:
        return {8.5f, "Arial:upper:spaced", {222, 222, 206}};
    case NameKind::Capital:
        return {11.0f, "Arial:bold", {255, 255, 255}};
    case NameKind::City:
        return {10.0f, "Arial", {236, 236, 236}};
    case NameKind::Feature:
        if (n.flags & atlasfile::kWater)
            return {9.5f, "Arial:italic", {150, 200, 255}};
        return {9.5f, "Arial:italic:spaced", {236, 206, 150}};
    }
    return {10.0f, "Arial", {255, 255, 255}};
}

bool isSettlement(NameKind k) {
    return k == NameKind::Capital || k == NameKind::City;
}

// Halo round the letters, in points.
constexpr float kHalo = 1.2f;
// Radius of a settlement's dot, in points, and the gap to its name.
constexpr float kDotRadius[2] = {3.0f, 2.5f}; // capital, city
constexpr float kDotGap = 2.0f;
// Below this many points a degree the globe is small, and so is its type.
constexpr float kSmallGlobe = 2.0f;
constexpr float kSmallType = 0.82f;
// Names tried each frame, best first; more would not fit anyway.
constexpr std::size_t kMaxTried = 160;
// Names rasterised in one frame at most: the rest wait a frame or two.
constexpr int kRasterBudget = 10;

// The font and size of a name, smaller and closer set on a small globe.
struct Type {
    std::string font;
    float size;
};
Type typeOf(const AtlasData::Name& n, bool small) {
    const Style style = styleOf(n);
    Type t{style.font, style.size};
    if (small) {
        t.size *= kSmallType;
        if (auto at = t.font.find(":spaced"); at != std::string::npos)
            t.font.erase(at, 7);
    }
    return t;
}

float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A dot with a dark rim, premultiplied later by the atlas.
Image dotImage(float radiusPoints, float scale, bool square) {
    const float r = radiusPoints * scale;
    const int side = static_cast<int>(std::ceil(2 * r)) + 2;
    Image img;
    img.width = img.height = side;
    img.rgba.assign(static_cast<std::size_t>(side) * side * 4, 0);
    const float c = side * 0.5f, rim = std::max(1.0f, 0.8f * scale);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float d =
                square ? std::max(std::abs(dx), std::abs(dy)) : std::sqrt(dx * dx + dy * dy);
            const float outer = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            const float inner = std::clamp(r - rim - d + 0.5f, 0.0f, 1.0f);
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            const auto v = static_cast<std::uint8_t>(255 * inner);
            p[0] = p[1] = p[2] = v;
            p[3] = static_cast<std::uint8_t>(255 * std::max(outer * 0.85f, inner));
        }
    return img;
}

bool insideDisc(const Rect& r, Vec2 c, float radius) {
    for (float x : {r.x, r.x + r.width})
        for (float y : {r.y, r.y + r.height}) {
            const float dx = x - c.x, dy = y - c.y;
            if (dx * dx + dy * dy > radius * radius)
                return false;
        }
    return true;
}

std::string lowerAscii(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// `text` lowered is `lowered`, without a copy: asked of every name a frame.
bool lowersTo(std::string_view text, std::string_view lowered) {
    return text.size() == lowered.size() &&
           std::equal(text.begin(), text.end(), lowered.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}
} // namespace

int lineLevelFor(float pointsPerDegree) {
    if (pointsPerDegree < 1.4f)
        return 0;
    if (pointsPerDegree < 2.2f)
        return 1;
    if (pointsPerDegree < 4.5f)
        return 2;
    if (pointsPerDegree < 9.0f)
        return 3;
    return 4;
}

float shownFrom(const AtlasData::Name& n) {
    const double importance = std::max<double>(n.importance, 1);
    switch (n.kind) {
    case NameKind::Ocean:
        // The halves of an ocean once the whole no longer fits.
        return n.text.starts_with("North ") || n.text.starts_with("South ") ? 3.0f : 0.0f;
    case NameKind::Sea: {
        // 30 million for the largest, halved with each step of Natural Earth's rank.
        const double rank = std::log2(3e7 / importance);
        return static_cast<float>(1.6 * std::pow(2.0, 0.6 * std::max(rank, 0.0)));
    }
    case NameKind::Country:
        // Shown once the country is about as wide as its name.
        return static_cast<float>(25.0 * 111.0 / std::sqrt(importance));
    case NameKind::Region:
        return static_cast<float>(std::max(11.0, 14.0 * std::sqrt(5e6 / importance)));
    case NameKind::Capital:
        // Even the smallest has its name at the nearest zoom.
        return static_cast<float>(std::clamp(3.5 * std::sqrt(2e6 / importance), 2.0, 18.0));
    case NameKind::City:
        return static_cast<float>(std::max(3.0, 5.0 * std::sqrt(1e6 / importance)));
    case NameKind::Feature: {
        // Lakes are many and small: they wait a little longer.
        const double rank = std::log2(3e7 / importance) + ((n.flags & atlasfile::kWater) ? 0.5 : 0);
        return static_cast<float>(2.0 * std::pow(2.0, 0.55 * std::max(rank, 0.0)));
    }
    }
    return 1e9f;
}

namespace {
float priorityOf(const AtlasData::Name& n) {
    const float size = std::log10(std::max<float>(static_cast<float>(n.importance), 1.0f));
    switch (n.kind) {
    case NameKind::Ocean:
        return 100 + size;
    case NameKind::Country:
        return 88 + size;
    case NameKind::Capital:
        // The capital of a speck of land ranks with the towns its size.
        return (n.importance >= 200000 ? 78 : 60) + size;
    case NameKind::City:
        return 60 + size;
    case NameKind::Sea:
        return 70 + size;
    case NameKind::Feature:
        return 45 + size;
    case NameKind::Region:
        return 40 + size;
    }
    return 0;
}
} // namespace

const char* nameKindText(NameKind kind) {
    switch (kind) {
    case NameKind::Ocean:
        return "ocean";
    case NameKind::Sea:
        return "sea";
    case NameKind::Country:
        return "country";
    case NameKind::Region:
        return "region";
    case NameKind::Capital:
        return "capital";
    case NameKind::City:
        return "city";
    case NameKind::Feature:
        return "feature";
    }
    return "feature";
}

AtlasNames::AtlasNames(std::string path, Camera* camera, Node3D* globe, float radius)
    : path_(std::move(path)), camera_(camera), globe_(globe), radius_(radius), lines_(nullptr) {
    setName("AtlasNames");
}

void AtlasNames::load() {
    loaded_ = true;
    std::string error;
    auto data = AtlasData::load(path_, &error);
    if (!data) {
        logLine("atlas %s: %s; the globe shows no names or lines", path_.c_str(), error.c_str());
        return;
    }
    data_ = std::make_shared<const AtlasData>(std::move(*data));
    // The globe is finely divided: lit per vertex it looks the same and costs
    // far less per pixel, which pays for the lines and names drawn over it.
    // From now on, so that the first frame needs no second program.
    if (auto* mesh = dynamic_cast<MeshNode*>(globe_); mesh && mesh->mesh)
        mesh->mesh->lightPerVertex = true;
    if (globe_) {
        auto lines = std::make_shared<GlobeLines>(data_, radius_);
        lines->style.width[0] = 1.0f;  // coasts
        lines->style.width[1] = 1.15f; // borders
        lines->style.width[2] = 0.9f;  // lake shores
        lines->style.color[0] = {0.78f, 0.9f, 1.0f, 0.7f};
        lines->style.color[1] = {1.0f, 0.86f, 0.55f, 0.85f};
        lines->style.color[2] = {0.7f, 0.85f, 1.0f, 0.6f};
        lines->setVisible(shown_);
        lines_ = lines.get();
        add3DChild(*globe_, std::move(lines));
    }
    const auto& names = data_->names();
    entries_.reserve(names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        const AtlasData::Name& n = names[i];
        entries_.push_back({globePoint(n.lat, n.lon), shownFrom(n), priorityOf(n), i});
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.from < b.from; });
}

AtlasNames::~AtlasNames() = default;

void AtlasNames::setShown(bool shown) {
    if (shown == shown_)
        return;
    shown_ = shown;
    if (lines_)
        lines_->setVisible(shown);
    placer_.clear();
    lastShown_.clear();
    lastOffset_.clear();
    settled_ = false;
    noteSceneChange();
}

const char* AtlasNames::lineLevel() const {
    static const char* const kScales[atlasfile::kSourceCount] = {"110m", "50m", "10m"};
    // Before the file is read (the first frame) the level it will take.
    const int level = lines_ ? lines_->level() : loaded_ ? -1 : levelFor();
    if (!shown_ || level < 0 || level >= static_cast<int>(atlasfile::kLevelCount))
        return nullptr;
    return kScales[atlasfile::kLevelSource[level]];
}

int AtlasNames::levelFor() const {
    if (!camera_ || !globe_)
        return -1;
    const GlobeView view =
        GlobeView::of(*camera_, globe_->worldTransform(), radius_, Director::shared().winSize());
    return lineLevelFor(view.pointsPerDegree());
}

int AtlasNames::lineSegments() const {
    return lines_ && shown_ ? lines_->segmentsDrawn() : 0;
}

void AtlasNames::update(float) {
    if (!loaded_ && Director::shared().frameCount() >= 1)
        load();
    if (!camera_ || !globe_ || !data_)
        return;
    if (lines_) {
        lines_->setLevel(levelFor());
        // Points to device pixels: a little wider on denser screens.
        const float scale = std::max(1.0f, Director::shared().contentScale());
        const float px = scale > 1.5f ? scale * 1.15f : scale;
        const float widths[3] = {1.0f * px, 1.15f * px, 0.9f * px};
        if (!std::equal(widths, widths + 3, lines_->style.width)) {
            std::copy(widths, widths + 3, lines_->style.width);
            noteSceneChange();
        }
    }
    // Widgets come and go without touching the scene: names under them must go.
    if (reserved && shown_) {
        std::uint64_t h = 1469598103934665603ull;
        for (const Rect& r : reserved())
            for (float v : {r.x, r.y, r.width, r.height}) {
                std::uint32_t bits;
                static_assert(sizeof bits == sizeof v);
                std::memcpy(&bits, &v, sizeof bits);
                h = (h ^ bits) * 1099511628211ull;
            }
        if (h != reservedHash_) {
            reservedHash_ = h;
            noteSceneChange();
        }
    }
}

std::uint64_t AtlasNames::keyOf(std::uint32_t index) const {
    return std::uint64_t{index} * 2 + (small_ ? 1 : 0);
}

Size AtlasNames::sizeOf(std::uint32_t index) {
    const std::uint64_t key = keyOf(index);
    if (auto it = sizes_.find(key); it != sizes_.end())
        return it->second;
    TextRasterizer* rasterizer = Director::shared().textRasterizer();
    if (!rasterizer || !atlas_)
        return {};
    const AtlasData::Name& n = data_->names()[index];
    const Type type = typeOf(n, small_);
    const Image box =
        rasterizer->measureOutlined(std::string(n.text), type.font, type.size, atlasScale_, kHalo);
    Size size;
    // A picture larger than the atlas is never drawn.
    if (atlas_->holds(box.width, box.height))
        size = {box.width / atlasScale_, box.height / atlasScale_};
    return sizes_[key] = size;
}

const TextAtlas::Slot* AtlasNames::rasterOf(std::uint32_t index, bool& budget) {
    const std::uint64_t key = keyOf(index);
    if (auto it = rasters_.find(key); it != rasters_.end())
        return &it->second;
    TextRasterizer* rasterizer = Director::shared().textRasterizer();
    if (!budget || !rasterizer || !atlas_)
        return nullptr;
    if (--rasterBudget_ <= 0)
        budget = false;
    const AtlasData::Name& n = data_->names()[index];
    const Type type = typeOf(n, small_);
    const Image img =
        rasterizer->renderOutlined(std::string(n.text), type.font, type.size, atlasScale_, kHalo);
    if (!atlas_->holds(img.width, img.height)) {
        sizes_[key] = {}; // larger than measured, and than the atlas: never drawn
        return nullptr;
    }
    if (auto slot = atlas_->add(img))
        return &(rasters_[key] = *slot);
    atlasFull_ = true; // cleared before the next frame
    return nullptr;
}

void AtlasNames::layout(float dt) {
    if (!shown_ || !data_ || !camera_ || !globe_ || !globe_->isShown()) {
        drawn_.clear();
        corners_.clear();
        settled_ = false;
        return;
    }
    Director& director = Director::shared();
    const Size screen = director.winSize();
    const float scale = std::max(1.0f, director.contentScale());
    const std::optional<std::string> place = placeName ? placeName() : std::nullopt;
    // The same view, the same room and nothing fading or waiting for its
    // picture: the names stay as they are, and a still globe costs nothing.
    Fingerprint key;
    key.add(globe_->worldTransform()).add(camera_->worldTransform());
    key.add(camera_->fieldOfView).add(camera_->aspect).add(screen).add(scale).add(reservedHash_);
    if (place)
        key.add(place->data(), place->size());
    if (settled_ && key.value() == layoutKey_)
        return;
    layoutKey_ = key.value();
    settled_ = false;
    drawn_.clear();
    corners_.clear();
    if (!atlas_ || atlasScale_ != scale) {
        const int side = scale > 1.5f ? 1024 : 512;
        atlas_ = std::make_unique<TextAtlas>(side, side);
        atlasScale_ = scale;
        rasters_.clear();
        sizes_.clear();
        dots_[0] = dots_[1] = std::nullopt;
    }
    if (atlasFull_ || atlas_->fill() > 0.9f || atlas_->lost()) {
        atlasFull_ = false;
        // Full, or its pictures went with another context: start again with
        // what is on screen, which comes back at once.
        atlas_->clear();
        rasters_.clear();
        dots_[0] = dots_[1] = std::nullopt;
        rasterBudget_ = 1 << 20;
    } else {
        rasterBudget_ = kRasterBudget;
    }
    for (int i = 0; i < 2; ++i)
        if (!dots_[i])
            dots_[i] = atlas_->add(dotImage(kDotRadius[i], atlasScale_, i == 0));

    const GlobeView view = GlobeView::of(*camera_, globe_->worldTransform(), radius_, screen);
    const float ppd = view.pointsPerDegree();
    small_ = ppd < kSmallGlobe;
    const Vec3 eye = view.eyeInGlobe();
    const float distance = std::sqrt(dot(eye, eye));
    if (!(distance > 1.0f))
        return;
    const Vec3 toEye = eye * (1.0f / distance);
    const float horizon = 1.0f / distance;

    std::string skip;
    if (place) {
        skip = lowerAscii(place->substr(0, place->find(',')));
        while (!skip.empty() && skip.back() == ' ')
            skip.pop_back();
    }

    struct Pool {
        std::uint32_t index;
        GlobeView::Spot spot;
        float rim;
        float priority;
        bool wanted;
    };
    std::vector<Pool> pool;
    const auto end = std::upper_bound(entries_.begin(), entries_.end(), ppd,
                                      [](float v, const Entry& e) { return v < e.from; });
    const auto& names = data_->names();
    std::vector<char> eligible;
    auto consider = [&](const Entry& e, bool wanted, bool onScreen) {
        if (dot(e.unit, toEye) <= horizon)
            return;
        const GlobeView::Spot spot = view.project(e.unit);
        // Names thin out toward the rim and are gone before it.
        const float rim = std::clamp((spot.facing - 0.1f) / 0.35f, 0.0f, 1.0f);
        if (!spot.visible || rim <= 0.0f)
            return;
        if (!onScreen && (spot.point.x < -60 || spot.point.x > screen.width + 60 ||
                          spot.point.y < -20 || spot.point.y > screen.height + 20))
            return;
        const AtlasData::Name& n = names[e.index];
        if (!skip.empty() && lowersTo(n.text, skip))
            return;
        pool.push_back({e.index, spot, rim, e.priority, wanted});
    };
    for (auto it = entries_.begin(); it != end; ++it)
        consider(*it, true, false);
    std::sort(pool.begin(), pool.end(),
              [](const Pool& a, const Pool& b) { return a.priority > b.priority; });
    if (pool.size() > kMaxTried)
        pool.resize(kMaxTried);
    // Names shown before that the zoom no longer wants fade out where they are.
    {
        std::vector<std::uint32_t> inPool;
        for (const Pool& p : pool)
            inPool.push_back(p.index);
        std::sort(inPool.begin(), inPool.end());
        for (std::uint32_t index : lastShown_) {
            if (std::binary_search(inPool.begin(), inPool.end(), index))
                continue;
            const AtlasData::Name& n = names[index];
            const Entry e{globePoint(n.lat, n.lon), 0, priorityOf(n), index};
            const bool wanted = shownFrom(n) <= ppd;
            consider(e, wanted, true);
        }
    }

    std::vector<LabelPlacer::Candidate> candidates;
    std::vector<std::size_t> fromPool;
    // Placed by their measured size: only the names that win a place are drawn
    // into the atlas.
    std::vector<Size> sizes(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        const Pool& p = pool[i];
        sizes[i] = sizeOf(p.index);
        if (sizes[i].width <= 0)
            continue;
        const AtlasData::Name& n = names[p.index];
        const Vec2 a = p.spot.point;
        // Where the name may go, best first: a settlement's beside its dot,
        // right then left; an area's on its label point, else just above or below.
        Rect boxes[7];
        int count = 0;
        const float w = sizes[i].width, h = sizes[i].height;
        if (isSettlement(n.kind)) {
            const float dotR = kDotRadius[n.kind == NameKind::Capital ? 0 : 1];
            boxes[count++] = {a.x - dotR, a.y - h * 0.5f, dotR * 2 + kDotGap + w, h};
            boxes[count++] = {a.x + dotR - (dotR * 2 + kDotGap + w), a.y - h * 0.5f,
                              dotR * 2 + kDotGap + w, h};
        } else {
            for (float dy : {0.0f, -0.8f * h, 0.8f * h})
                boxes[count++] = {a.x - w * 0.5f, a.y - h * 0.5f + dy, w, h};
            // A country is large enough for its name a little further off.
            if (n.kind == NameKind::Country)
                for (float dy : {-1.8f * h, 1.8f * h})
                    boxes[count++] = {a.x - w * 0.5f, a.y - h * 0.5f + dy, w, h};
            // An ocean's label point is only somewhere in it: the name may
            // slide toward the middle of the globe to stay on it.
            if (n.kind == NameKind::Ocean) {
                const float inward = a.x > view.discCentre().x ? -1.0f : 1.0f;
                for (float share : {0.5f, 0.9f})
                    boxes[count++] = {a.x - w * 0.5f + inward * share * w, a.y - h * 0.5f, w, h};
            }
        }
        bool placed = false;
        for (int v = 0; v < count; ++v) {
            Rect box = boxes[v];
            // Whole device pixels keep the letters sharp.
            box.x = std::round(box.x * scale) / scale;
            box.y = std::round(box.y * scale) / scale;
            // The halo may cross the screen's edge, the letters not.
            if (box.x + kHalo < 0 || box.y + kHalo < 0 ||
                box.x + box.width - kHalo > screen.width ||
                box.y + box.height - kHalo > screen.height)
                continue;
            // Names stay on the globe, not out in space.
            if (!insideDisc(box, view.discCentre(), view.discRadius() + kHalo))
                continue;
            candidates.push_back({p.index, p.priority, box, p.wanted});
            fromPool.push_back(i);
            placed = true;
        }
        // A name on screen that no longer fits leaves by fading where it is.
        if (!placed) {
            if (auto it = lastOffset_.find(p.index); it != lastOffset_.end()) {
                const Rect box{a.x + it->second.x, a.y + it->second.y, boxes[0].width,
                               boxes[0].height};
                candidates.push_back({p.index, p.priority, box, false});
                fromPool.push_back(i);
            }
        }
    }
    const std::vector<Rect> reservedRects = reserved ? reserved() : std::vector<Rect>{};
    const auto shown = placer_.place(candidates, reservedRects, dt);

    lastShown_.clear();
    lastOffset_.clear();
    const float texW = static_cast<float>(atlas_->width());
    const float texH = static_cast<float>(atlas_->height());
    auto quad = [&](Rect r, const TextAtlas::Slot& s, Color3B c, float alpha) {
        // Engine convention: y up.
        const float x0 = r.x, x1 = r.x + r.width;
        const float y0 = screen.height - r.y - r.height, y1 = screen.height - r.y;
        const float u0 = s.x / texW, u1 = (s.x + s.width) / texW;
        const float v0 = s.y / texH, v1 = (s.y + s.height) / texH;
        const auto a8 = static_cast<std::uint8_t>(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)));
        auto ch = [&](std::uint8_t v) { return static_cast<std::uint8_t>((v * a8 + 127) / 255); };
        const BatchVertex bl{x0, y0, {ch(c.r), ch(c.g), ch(c.b), a8}, u0, v1};
        const BatchVertex br{x1, y0, {ch(c.r), ch(c.g), ch(c.b), a8}, u1, v1};
        const BatchVertex tr{x1, y1, {ch(c.r), ch(c.g), ch(c.b), a8}, u1, v0};
        const BatchVertex tl{x0, y1, {ch(c.r), ch(c.g), ch(c.b), a8}, u0, v0};
        corners_.insert(corners_.end(), {bl, br, tr, tl});
    };
    bool budget = true, waiting = false;
    for (const LabelPlacer::Shown& s : shown) {
        const std::size_t i = fromPool[s.candidate];
        const Pool& p = pool[i];
        const LabelPlacer::Candidate& c = candidates[s.candidate];
        const AtlasData::Name& n = names[p.index];
        lastShown_.push_back(p.index);
        lastOffset_[p.index] = {c.box.x - p.spot.point.x, c.box.y - p.spot.point.y};
        const TextAtlas::Slot* slot = rasterOf(p.index, budget);
        if (!slot) {
            // Drawn in a later frame.
            waiting = true;
            continue;
        }
        const Style style = styleOf(n);
        const float opacity = s.opacity * p.rim;
        Rect text{c.box.x, c.box.y, sizes[i].width, sizes[i].height};
        if (isSettlement(n.kind)) {
            const int which = n.kind == NameKind::Capital ? 0 : 1;
            const float dotR = kDotRadius[which];
            // The dot is at the anchor; the name on whichever side the box reaches.
            const bool right = c.box.x + dotR >= p.spot.point.x - 0.5f;
            text.x = right ? c.box.x + dotR * 2 + kDotGap : c.box.x;
            if (dots_[which]) {
                const float side = dots_[which]->width / atlasScale_;
                quad({p.spot.point.x - side * 0.5f, p.spot.point.y - side * 0.5f, side, side},
                     *dots_[which], {255, 255, 255}, opacity);
            }
        }
        quad(text, *slot, style.color, opacity);
        if (opacity > 0.0f)
            drawn_.push_back({std::string(n.text), n.kind, c.box, p.spot.point, opacity});
    }
    settled_ = !placer_.fading() && !waiting;
    if (!settled_)
        noteSceneChange();
}

void AtlasNames::visit(Renderer* renderer, const Mat4& parentTransform) {
    if (!visible())
        return;
    Director& director = Director::shared();
    // Laid out once a frame, on the first of its passes (measure, then draw).
    if (laidOutFrame_ != director.frameCount()) {
        laidOutFrame_ = director.frameCount();
        layout(director.lastDelta());
    }
    static_cast<void>(parentTransform);
    if (renderer && atlas_) {
        renderer->drawBatch(*atlas_, corners_);
        if (atlas_->lost()) {
            // Drawn again with pictures made afresh.
            settled_ = false;
            noteSceneChange();
        }
    }
}

} // namespace terrabo
