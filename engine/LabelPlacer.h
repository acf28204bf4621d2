#pragma once

#include "base/Vec.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace terrabo {

// Places labels without overlap and fades them in and out. Each frame gets
// the labels that could be shown (with a box and a priority), and the
// rectangles no label may cover. The best set is chosen by priority, labels
// on screen a little ahead so a set chosen again does not flicker. A label on
// screen that left the set fades out in its place, and one that joined it
// fades in once the room is free. A label on screen that a reserved rectangle
// or a label kept before it now covers goes at once, so that no two boxes
// ever overlap.
class LabelPlacer {
  public:
    struct Candidate {
        std::uint64_t id = 0;
        float priority = 0;
        Rect box;
        // False for a label on its way out: it keeps its box while it fades.
        bool wanted = true;
    };
    struct Shown {
        std::size_t candidate = 0; // index into the frame's candidates
        float opacity = 0;
    };

    // Seconds for a fade from nothing to full.
    float fadeTime = 0.25f;
    // Points kept free round every box.
    float margin = 2.0f;
    // Priority a label on screen gains over one that is not.
    float stayBonus = 3.0f;

    // The labels to draw this frame, with their opacity, in the order given.
    std::vector<Shown> place(const std::vector<Candidate>& candidates,
                             const std::vector<Rect>& reserved, float dt);
    // Whether some label is still fading.
    bool fading() const { return fading_; }
    void clear() { state_.clear(); }

  private:
    struct State {
        float opacity = 0;
    };
    std::unordered_map<std::uint64_t, State> state_;
    bool fading_ = false;
};

// Whether two rectangles share more than an edge.
bool overlaps(const Rect& a, const Rect& b);

} // namespace terrabo
