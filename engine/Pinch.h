#pragma once

#include "engine/Touch.h"

#include <vector>

namespace terrabo {

// Follows the fingers on the screen by id and measures how the span of the
// first two still down changes. A pinch starts when a second finger lands and
// lasts until every finger is up, so a finger left down after the other was
// lifted starts nothing of its own.
class PinchTracker {
  public:
    // A finger down; true when it makes a second one, so a pinch begins.
    bool began(const Touch& touch);
    // A finger moved: the factor by which the pinch's span changed since the
    // last change (above 1: apart), 1 when no pinch is measured.
    float moved(const Touch& touch);
    // A finger lifted or cancelled.
    void ended(const Touch& touch);

    // The gesture under way is a pinch (it may have only one finger left).
    bool pinching() const { return pinching_; }
    bool down(int id) const;
    std::size_t fingers() const { return fingers_.size(); }

    // Spans closer than this count as this, so fingers landing together
    // measure no endless factor.
    static constexpr float kShortestSpan = 10.0f;

  private:
    struct Finger {
        int id;
        Vec2 at;
    };
    // The span of the first two fingers down, 0 with fewer.
    float span() const;
    void measureAgain() { span_ = span(); }

    std::vector<Finger> fingers_;
    float span_ = 0.0f;
    bool pinching_ = false;
};

} // namespace terrabo
