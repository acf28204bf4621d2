#include "engine/TextAtlas.h"

#include <algorithm>
#include <cstring>

namespace terrabo {
namespace {
// Empty pixels between pictures, so filtering never reaches a neighbour.
constexpr int kGap = 1;
} // namespace

TextAtlas::TextAtlas(int width, int height) {
    image_.width = std::max(1, width);
    image_.height = std::max(1, height);
    image_.rgba.assign(static_cast<std::size_t>(image_.width) * image_.height * 4, 0);
}

std::optional<TextAtlas::Slot> TextAtlas::add(const Image& picture) {
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0 || picture.rgba.size() < static_cast<std::size_t>(w) * h * 4 ||
        w + 2 * kGap > image_.width || h + 2 * kGap > image_.height)
        return std::nullopt;
    if (rowX_ + w + kGap > image_.width) {
        rowY_ += rowHeight_ + kGap;
        rowX_ = 0;
        rowHeight_ = 0;
    }
    if (rowY_ + kGap + h + kGap > image_.height)
        return std::nullopt;
    const Slot slot{rowX_ + kGap, rowY_ + kGap, w, h};
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* from = picture.rgba.data() + static_cast<std::size_t>(row) * w * 4;
        std::uint8_t* to = image_.rgba.data() +
                           (static_cast<std::size_t>(slot.y + row) * image_.width + slot.x) * 4;
        for (int x = 0; x < w; ++x, from += 4, to += 4) {
            const unsigned a = from[3];
            for (int c = 0; c < 3; ++c)
                to[c] = static_cast<std::uint8_t>((from[c] * a + 127) / 255);
            to[3] = static_cast<std::uint8_t>(a);
        }
    }
    rowX_ = slot.x + w;
    rowHeight_ = std::max(rowHeight_, h + kGap);
    ++revision_;
    return slot;
}

void TextAtlas::clear() {
    std::fill(image_.rgba.begin(), image_.rgba.end(), std::uint8_t{0});
    rowX_ = rowY_ = rowHeight_ = 0;
    ++revision_;
}

float TextAtlas::fill() const {
    return static_cast<float>(rowY_ + rowHeight_) / static_cast<float>(image_.height);
}

} // namespace terrabo
