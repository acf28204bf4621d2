#pragma once

#include "platform/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace terrabo {

// Pictures of text packed into one texture in rows, premultiplied, so that
// many can be drawn in one batch. The pictures are grey (light letters, a dark
// halo) and each quad brings its colour, so a pixel is two bytes: grey and
// coverage. Nothing is ever moved: when it is full the owner clears it and
// adds what it still needs.
// The pixels are kept on the GPU alone: a picture waits here as a patch until
// the renderer has uploaded it. A renderer that comes later (a new context)
// cannot have them, so it marks the atlas lost and the owner starts again.
class TextAtlas {
  public:
    TextAtlas(int width, int height);

    struct Slot {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Whether a picture of this size fits in an empty atlas.
    bool holds(int width, int height) const;
    // Where the picture went; nothing when it does not fit.
    std::optional<Slot> add(const Image& picture);
    void clear();

    int width() const { return width_; }
    int height() const { return height_; }
    // Changes with every change of the pixels.
    std::uint64_t revision() const { return revision_; }
    // The share of the rows used, from 0 to 1.
    float fill() const;

    // A picture on its way to the GPU, with the empty border around it:
    // grey and coverage, premultiplied, a row after another.
    struct Patch {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint8_t> greyAlpha;
    };
    // Names the pixels since the last clear, different in every atlas.
    std::uint64_t generation() const { return generation_; }
    // Whether every picture since the last clear still waits here.
    bool whole() const { return whole_; }
    std::vector<Patch> takePatches();

    void markLost() { lost_ = true; }
    bool lost() const { return lost_; }

  private:
    int width_, height_;
    std::uint64_t revision_ = 1;
    std::uint64_t generation_;
    bool whole_ = true;
    bool lost_ = false;
    int rowX_ = 0, rowY_ = 0, rowHeight_ = 0;
    std::vector<Patch> patches_;
};

} // namespace terrabo
