#pragma once

#include "base/Vec.h"

#include <QElapsedTimer>
#include <QPointF>

#include <functional>
#include <map>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;
class QWidget;

namespace terrabo {

enum class TouchPhaseQt { Began, Moved, Ended, Cancelled };

// Turns what Qt reports over the GL view into the engine's touches: every
// finger of a touch screen by its own id (XInput 2 under X11, wl_touch under
// Wayland), and the mouse as one more finger. Taps are counted here, as the
// platform counts them: quick and near the last one.
class ViewInput {
  public:
    // One touch of one phase, in the view's convention (points, origin top left).
    using Deliver = std::function<void(TouchPhaseQt, Vec2 point, int tapCount, int id)>;
    static constexpr int kMouseId = -1;

    // Screen pixels to the view's own.
    using FromGlobal = std::function<QPointF(QPointF)>;

    ViewInput(Deliver deliver, FromGlobal fromGlobal)
        : deliver_(std::move(deliver)), fromGlobal_(std::move(fromGlobal)) {}

    // A touch point's place is taken from its global one, which every sender
    // sets; the local one is set only by Qt's own delivery.
    void touchEvent(const QTouchEvent& event);
    // A touch event over the view, taken and accepted (which stops Qt from
    // synthesising mouse events for it); false for any other event.
    bool takeTouches(QEvent& event);
    // The left button as one finger; mouse events Qt synthesised from a
    // touch were already delivered as touches.
    void mouseEvent(const QMouseEvent& event);
    // Widget pixels of the view.
    void mousePressed(QPointF at);
    void mouseMoved(QPointF at);
    void mouseReleased(QPointF at);

  private:
    struct Finger {
        Vec2 at;
        int taps = 1;
    };
    int countTap(QPointF where);
    void press(int id, QPointF at);
    void deliver(TouchPhaseQt phase, int id, Vec2 at);
    // Fingers the window system lost the end of (an alert took them, a
    // new sequence began without them) end as cancelled.
    void cancelAll();

    Deliver deliver_;
    FromGlobal fromGlobal_;
    std::map<int, Finger> down_;
    QElapsedTimer lastTapClock_;
    QPointF lastTapPoint_;
    int tapCount_ = 0;
};

// The wheel zooms wherever it turns over the screen: the app window holding
// the view's container counts the notches. False when there is none.
bool wheelToWindow(QWidget* container, QWheelEvent& event);

// Should the window system give the view the keyboard anyway, its keys go
// where they would have gone: the focused widget, else the window.
void passKeyToWindow(QWidget* container, QKeyEvent& event);

} // namespace terrabo
