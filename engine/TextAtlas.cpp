/*
 * Packs grey text pictures into the rows of a fixed-size atlas, each with a 1-pixel empty border,
 * and keeps every converted picture as a patch until takePatches hands it out. add places pictures
 * left to right, opens a new row when the width runs out, and fails without moving anything when
 * the height does. clear restarts packing under a fresh generation. Each successful add and each
 * clear bumps revision.
 */
#include "engine/TextAtlas.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace terrabo {
namespace {
// Empty pixels between pictures, so filtering never reaches a neighbour.
constexpr int kGap = 1;

// One process-wide counter starting at 1, so no two atlases or clears share a generation.
std::uint64_t newGeneration() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
} // namespace

TextAtlas::TextAtlas(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), generation_(newGeneration()) {}

bool TextAtlas::holds(int width, int height) const {
    return width > 0 && height > 0 && width + 2 * kGap <= width_ && height + 2 * kGap <= height_;
}

std::optional<TextAtlas::Slot> TextAtlas::add(const Image& picture) {
    const int w = picture.width, h = picture.height;
    // Fails for a picture larger than the atlas or with fewer than width*height*4 bytes of RGBA.
    if (!holds(w, h) || picture.rgba.size() < static_cast<std::size_t>(w) * h * 4)
        return std::nullopt;
    // A picture whose right gap would pass the edge opens a new row below the tallest picture of
    // this one.
    if (rowX_ + w + kGap > width_) {
        rowY_ += rowHeight_ + kGap;
        rowX_ = 0;
        rowHeight_ = 0;
    }
    if (rowY_ + kGap + h + kGap > height_)
        return std::nullopt;
    const Slot slot{rowX_ + kGap, rowY_ + kGap, w, h};
    // The border goes up with the picture: the texture may still hold the
    // pictures of before the last clear.
    Patch patch;
    patch.x = slot.x - kGap;
    patch.y = slot.y - kGap;
    // Clamped at the right edge: a picture ending one pixel short of it has no room for its right
    // border column.
    patch.width = std::min(w + 2 * kGap, width_ - patch.x);
    patch.height = h + 2 * kGap;
    patch.greyAlpha.assign(static_cast<std::size_t>(patch.width) * patch.height * 2, 0);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* from = picture.rgba.data() + static_cast<std::size_t>(row) * w * 4;
        std::uint8_t* to = patch.greyAlpha.data() +
                           (static_cast<std::size_t>(row + kGap) * patch.width + kGap) * 2;
        for (int x = 0; x < w; ++x, from += 4, to += 2) {
            const unsigned a = from[3];
            // The weights sum to 256, so white (255,255,255) gives (65280+128)>>8 = 255; grey is
            // then premultiplied by coverage with rounding.
            const unsigned grey = (from[0] * 77u + from[1] * 150u + from[2] * 29u + 128u) >> 8;
            to[0] = static_cast<std::uint8_t>((grey * a + 127) / 255);
            to[1] = static_cast<std::uint8_t>(a);
        }
    }
    patches_.push_back(std::move(patch));
    rowX_ = slot.x + w;
    // The stored height includes the gap below, so the next row starts a gap lower.
    rowHeight_ = std::max(rowHeight_, h + kGap);
    ++revision_;
    return slot;
}

void TextAtlas::clear() {
    patches_.clear();
    rowX_ = rowY_ = rowHeight_ = 0;
    ++revision_;
    generation_ = newGeneration();
    whole_ = true;
    lost_ = false;
}

std::vector<TextAtlas::Patch> TextAtlas::takePatches() {
    // Once any patch has left, the atlas no longer holds everything since the last clear.
    if (!patches_.empty())
        whole_ = false;
    return std::exchange(patches_, {});
}

float TextAtlas::fill() const {
    return static_cast<float>(rowY_ + rowHeight_) / static_cast<float>(height_);
}

} // namespace terrabo
