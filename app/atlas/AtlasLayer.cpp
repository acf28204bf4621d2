/*
 * Hooks the globe's names and lines layer into the overlay, and remembers whether the user turned
 * it off through a marker file in the documents folder. The layer asks back, through
 * atlasReserved, for the screen rectangles that overlay sprites, menu items and platform views
 * cover. Each rectangle is trimmed to a picture's opaque part and turned to top-down y, so names
 * avoid what is drawn on them. Opaque shares are cached per file for the life of the process.
 */
#include "app/AppContext.h"
#include "app/atlas/AtlasNames.h"
#include "app/overlay/TerraboLayer.h"
#include "app/world/TerraboWorld.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine3d/MeshNode.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Suggestions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace terrabo {
namespace {
// The globe's radius from its mesh; the model's own when the mesh says nothing.
float globeRadius(Node3D* globe) {
    // Uses the largest coordinate of the mesh bounds, computing the bounds on first need.
    auto* mesh = dynamic_cast<MeshNode*>(globe);
    if (mesh && mesh->mesh) {
        if (!mesh->mesh->boundsKnown)
            mesh->mesh->computeBounds();
        if (mesh->mesh->boundsKnown) {
            const Vec3 m = mesh->mesh->boundsMax;
            const float r = std::max({m.x, m.y, m.z});
            if (r > 0)
                return r;
        }
    }
    return 1.45f;
}

// The part of a picture's file that is not transparent, as fractions of its
// size, y down; the whole when it cannot be read. Buttons are mostly rim.
Rect opaqueShare(const std::string& file) {
    // Kept for the life of the process and keyed by file name, so each picture is scanned once.
    static std::map<std::string, Rect> known;
    if (auto it = known.find(file); it != known.end())
        return it->second;
    Rect share{0, 0, 1, 1};
    if (auto img = Director::shared().imageCache().pixels(file); img && !img->empty()) {
        int x0 = img->width, y0 = img->height, x1 = -1, y1 = -1;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                if (img->rgba[(static_cast<std::size_t>(y) * img->width + x) * 4 + 3] > 24) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // False when no pixel was opaque, and then the whole picture counts.
        if (x1 >= x0) {
            const float w = static_cast<float>(img->width), h = static_cast<float>(img->height);
            share = {x0 / w, y0 / h, (x1 + 1 - x0) / w, (y1 + 1 - y0) / h};
        }
    }
    return known[file] = share;
}

// A node's box in the parent's space cut to what its picture covers.
Rect coveredBox(const Node& node) {
    const Rect box = node.boundingBox();
    const Sprite* sprite = dynamic_cast<const Sprite*>(&node);
    if (auto* item = dynamic_cast<const MenuItem*>(&node))
        sprite = item->normalSprite();
    // Rotated nodes and pictures not from a file keep their full box.
    if (!sprite || !sprite->picture().fromFile || node.rotation() != 0)
        return box;
    Rect share = opaqueShare(sprite->fileName());
    // A flip mirrors the share, so the opaque part stays over the same screen area.
    if (sprite->flipY())
        share.y = 1 - share.y - share.height;
    if (sprite->flipX())
        share.x = 1 - share.x - share.width;
    // Engine convention inside the box: y up, so the share's top is the box's top.
    return {box.x + share.x * box.width, box.y + (1 - share.y - share.height) * box.height,
            share.width * box.width, share.height * box.height};
}
} // namespace

// The file's presence alone records "off". Its contents are never read.
std::string TerraboLayer::atlasChoicePath() const {
    return appContext().documentsDir + "/atlas-off";
}

void TerraboLayer::setUpAtlas() {
    auto* w = dynamic_cast<TerraboWorld*>(world().get());
    // Returns without acting when there is no globe yet or the names already exist, so a second
    // call does nothing.
    if (!w || !w->globe || atlasNames)
        return;
    auto names = std::make_shared<AtlasNames>(resourcePath("atlas.bin"), w->cam, w->globe,
                                              globeRadius(w->globe));
    names->reserved = [this] { return atlasReserved(); };
    // Prefers result1 and otherwise uses the label's text. With no label there is no place to
    // leave out.
    names->placeName = [this]() -> std::optional<std::string> {
        if (!label)
            return std::nullopt;
        return result1 ? result1 : std::optional<std::string>(label->text());
    };
    std::error_code ec;
    // The error_code overload does not throw, and it reports false on error, so names then start
    // shown.
    names->setShown(!std::filesystem::exists(atlasChoicePath(), ec));
    atlasNames = names.get();
    addChild(names, 0);
    // After the overlay's own update, which moves the world.
    names->scheduleUpdate(1);
}

void TerraboLayer::toggleAtlas() {
    if (!atlasNames)
        return;
    const bool shown = !atlasNames->shown();
    atlasNames->setShown(shown);
    logLine("names and lines on the globe %s", shown ? "on" : "off");
    std::error_code ec;
    if (shown) {
        std::filesystem::remove(atlasChoicePath(), ec);
    } else {
        const std::filesystem::path path = atlasChoicePath();
        std::filesystem::create_directories(path.parent_path(), ec);
        // A failed write is only logged. The choice holds for this run but will not persist.
        if (!(std::ofstream(path) << "off\n"))
            logLine("cannot keep the choice in %s", path.c_str());
    }
}

std::vector<Rect> TerraboLayer::atlasReserved() const {
    std::vector<Rect> rects;
    const float height = Director::shared().winSize().height;
    // Turns y-up engine boxes into top-down ones. With height 480, a box at y 10 and 20 tall
    // starts at 450 top-down.
    auto fromEngine = [&](Rect r) { return Rect{r.x, height - r.y - r.height, r.width, r.height}; };
    for (const auto& child : children()) {
        if (child.get() == atlasNames || !child->visible() || child->opacity() == 0)
            continue;
        // Each visible item is added in place of the menu's own box, offset by the menu's position
        // since items sit in the menu's space.
        if (dynamic_cast<Menu*>(child.get())) {
            const Vec2 at = child->position();
            for (const auto& item : child->children()) {
                if (!item->visible())
                    continue;
                Rect r = coveredBox(*item);
                r.x += at.x, r.y += at.y;
                rects.push_back(fromEngine(r));
            }
            continue;
        }
        rects.push_back(fromEngine(coveredBox(*child)));
    }
    // Platform views add their frames without conversion.
    if (bannerView && bannerView->hasSuperview())
        rects.push_back(bannerView->frame());
    if (myText && myText->hasSuperview())
        rects.push_back(myText->frame());
    if (suggestionList && suggestionList->hasSuperview() && !suggestionList->labels().empty())
        rects.push_back(suggestionList->frame());
    if (webDisplayView && webDisplayView->hasSuperview())
        rects.push_back(webDisplayView->frame());
    return rects;
}

} // namespace terrabo
