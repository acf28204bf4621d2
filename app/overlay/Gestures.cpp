// Touches on the scene: swipes change the spin, a tap in the stop band stops
// it, a double tap puts the view back, two fingers zoom. Touches on buttons
// never get here.
#include "app/overlay/TerraboLayer.h"
#include "app/world/CommandBoard.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "platform/Log.h"

namespace terrabo {
namespace {

constexpr float kSwipeThreshold = 50.0f;
constexpr float kStopBandTop = 100.0f;
constexpr float kStopBandBottom = 430.0f;

} // namespace

// The touch's view point: into node space (flipped up), then through the
// director's view-to-engine flip again, which brings it back to y down.
static Vec2 storedPoint(const Node& layer, const Touch& touch) {
    return Director::shared().convertToGL(layer.convertTouchToNodeSpace(touch.location));
}

void TerraboLayer::hideFlag() {
    if (flagButt)
        flagButt->setPosition(kFlagHidden);
}

void TerraboLayer::touchesBegan(const TouchSet& touches) {
    for (const Touch& touch : touches) {
        const bool first =
            pinch_.fingers() == 0 || (pinch_.fingers() == 1 && pinch_.down(touch.id));
        const bool second = pinch_.began(touch);
        // Fingers that land together make no double tap.
        if (first)
            fingerBegan(touch, touches.size() == 1);
        if (second)
            startPinch();
    }
}

void TerraboLayer::fingerBegan(const Touch& touch, bool alone) {
    left1AtStart_ = left1;
    right1AtStart_ = right1;
    spinOnAtStart_ = commandBoard().spinOn;
    doubleTapped_ = alone && touch.tapCount == 2;
    if (doubleTapped_) {
        commandBoard().viewResetPending = 1;
        commandBoard().spinOn = 1;
        hideFlag();
        removePlaceLabel();
    }
    startLoc = storedPoint(*this, touch);
    closeSearchField();
    typing = true;
}

// The second finger takes the first one's gesture back: what it swiped is
// not delivered, the spin is as it was, and its lift stops nothing. A double
// tap has reset the view already when its finger landed; that stays.
void TerraboLayer::startPinch() {
    logLine("pinch");
    left1 = left1AtStart_;
    right1 = right1AtStart_;
    if (!doubleTapped_)
        commandBoard().spinOn = spinOnAtStart_;
}

void TerraboLayer::touchesMoved(const TouchSet& touches) {
    if (touches.empty())
        return;
    if (pinch_.pinching()) {
        float factor = 1.0f;
        for (const Touch& touch : touches)
            factor *= pinch_.moved(touch);
        if (factor != 1.0f) {
            // As a zoom button does, and the spin goes on as it was.
            CommandBoard& board = commandBoard();
            board.pinchZoom = (board.pinchZoom > 0.0f ? board.pinchZoom : 1.0f) * factor;
            hideFlag();
            removePlaceLabel();
        }
        return;
    }
    for (const Touch& touch : touches)
        pinch_.moved(touch);
    endLoc = storedPoint(*this, touches.front());
    const float d = endLoc.x - startLoc.x;
    if (d > kSwipeThreshold) {
        logLine("good swipe  RRR");
        removePlaceLabel();
        left1 = false;
        right1 = true;
        commandBoard().spinOn = 1;
        hideFlag();
    } else if (d < -kSwipeThreshold) {
        logLine("good swipe  LLLL");
        removePlaceLabel();
        left1 = true;
        right1 = false;
        commandBoard().spinOn = 1;
        hideFlag();
    }
}

void TerraboLayer::touchesEnded(const TouchSet& touches) {
    const bool pinched = pinch_.pinching();
    for (const Touch& touch : touches)
        pinch_.ended(touch);
    if (pinched)
        return;
    if (left1) {
        commandBoard().swipeLeftPending = 1;
        left1 = false;
        return;
    }
    if (right1) {
        commandBoard().swipeRightPending = 1;
        right1 = false;
        return;
    }
    if (startLoc.y > kStopBandTop && startLoc.y < kStopBandBottom)
        stopAxn();
}

// A cancelled touch delivers nothing and keeps its swipe for the next touch's
// end; only its finger is let go.
void TerraboLayer::touchesCancelled(const TouchSet& touches) {
    for (const Touch& touch : touches)
        pinch_.ended(touch);
}

void TerraboLayer::stopAxn() {
    commandBoard().spinOn = 0;
}

} // namespace terrabo
