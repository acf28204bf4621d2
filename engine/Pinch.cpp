#include "engine/Pinch.h"

#include <algorithm>
#include <cmath>

namespace terrabo {

bool PinchTracker::down(int id) const {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const Finger& f) { return f.id == id; });
}

float PinchTracker::span() const {
    if (fingers_.size() < 2)
        return 0.0f;
    const Vec2 a = fingers_[0].at, b = fingers_[1].at;
    return std::max(kShortestSpan, std::hypot(a.x - b.x, a.y - b.y));
}

bool PinchTracker::began(const Touch& touch) {
    // A finger that lands again without having been lifted (a lost end) is a new one.
    std::erase_if(fingers_, [&](const Finger& f) { return f.id == touch.id; });
    if (fingers_.empty())
        pinching_ = false;
    fingers_.push_back({touch.id, touch.location});
    measureAgain();
    if (fingers_.size() < 2 || pinching_)
        return false;
    pinching_ = true;
    return true;
}

float PinchTracker::moved(const Touch& touch) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.id == touch.id; });
    if (it == fingers_.end())
        return 1.0f;
    it->at = touch.location;
    const float before = span_;
    measureAgain();
    // Only the first two fingers make the span: a third one changes nothing.
    if (!pinching_ || before <= 0.0f || span_ <= 0.0f)
        return 1.0f;
    return span_ / before;
}

void PinchTracker::ended(const Touch& touch) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.id == touch.id; });
    // The next pair measures from where it stands: no jump.
    measureAgain();
    if (fingers_.empty())
        pinching_ = false;
}

} // namespace terrabo
