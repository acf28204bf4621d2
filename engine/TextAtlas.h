#pragma once

#include "platform/Image.h"

#include <cstdint>
#include <optional>

namespace terrabo {

// Pictures of text packed into one image in rows, premultiplied, so that many
// can be drawn in one batch. Nothing is ever moved: when the image is full the
// owner clears it and adds what it still needs.
class TextAtlas {
  public:
    TextAtlas(int width, int height);

    struct Slot {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Where the picture went; nothing when it does not fit.
    std::optional<Slot> add(const Image& picture);
    void clear();

    const Image& image() const { return image_; }
    // Changes with every change of the pixels.
    std::uint64_t revision() const { return revision_; }
    // The share of the rows used, from 0 to 1.
    float fill() const;

  private:
    Image image_;
    std::uint64_t revision_ = 1;
    int rowX_ = 0, rowY_ = 0, rowHeight_ = 0;
};

} // namespace terrabo
