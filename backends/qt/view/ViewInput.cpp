/*
 * Turns Qt touch events and unsynthesized left-button mouse events into touch phases for a
 * delivery callback, with widget pixels converted to points. down_ maps each finger id, with the
 * mouse under kMouseId, to its last point and tap count. press adds a finger, and deliver moves or
 * removes one. Taps are counted only for a finger that lands alone. Wheel and key events are
 * forwarded to the top-level window instead.
 */
#include "backends/qt/view/ViewInput.h"

#include "backends/qt/view/TapShield.h"
#include "backends/qt/widgets/AppWindow.h"
#include "backends/qt/widgets/PointScale.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>
#include <vector>

namespace terrabo {
namespace {
// Widget pixels back into the screen's points.
Vec2 toPoint(QPointF p) {
    // With scale 2, pixel (100, 40) becomes point (50, 20).
    const double scale = pointScale();
    return {static_cast<float>(p.x() / scale), static_cast<float>(p.y() / scale)};
}
} // namespace

int ViewInput::countTap(QPointF where) {
    const auto* hints = QGuiApplication::styleHints();
    const QPointF delta = where - lastTapPoint_;
    const bool quick =
        lastTapClock_.isValid() && lastTapClock_.elapsed() <= hints->mouseDoubleClickInterval();
    const bool near = std::hypot(delta.x(), delta.y()) <= hints->mouseDoubleClickDistance();
    // With a count of 1, a press within the double-click interval and distance gives 2; a slow or
    // distant one resets to 1.
    tapCount_ = (quick && near) ? tapCount_ + 1 : 1;
    lastTapClock_.start();
    lastTapPoint_ = where;
    return tapCount_;
}

void ViewInput::deliver(TouchPhaseQt phase, int id, Vec2 at) {
    auto it = down_.find(id);
    // The count taken at press travels with every later phase of that finger; an unknown id
    // reports 1.
    const int taps = it != down_.end() ? it->second.taps : 1;
    if (phase == TouchPhaseQt::Ended || phase == TouchPhaseQt::Cancelled)
        down_.erase(id);
    else if (it != down_.end())
        it->second.at = at;
    if (deliver_)
        deliver_(phase, at, taps, id);
}

void ViewInput::press(int id, QPointF at) {
    // The second tap of one that closed a page: nothing of it goes on.
    if (tapShielded())
        return;
    // Only a finger that lands alone counts as a tap; one that joins another
    // makes a pinch, and the finger after a pinch starts counting again.
    int taps = 1;
    // The same id pressed again while it is the only finger down still counts as a lone tap.
    if (down_.empty() || (down_.size() == 1 && down_.count(id))) {
        taps = countTap(at);
    } else {
        // Zero and an invalid clock make the next lone press count 1 whatever its timing.
        tapCount_ = 0;
        lastTapClock_.invalidate();
    }
    down_[id] = Finger{toPoint(at), taps};
    if (deliver_)
        deliver_(TouchPhaseQt::Began, toPoint(at), taps, id);
}

void ViewInput::cancelAll() {
    // Ids are gathered first because deliver erases entries from down_. The mouse is left out, so
    // a touch cancel ends only fingers.
    std::vector<int> ids;
    for (const auto& [id, finger] : down_)
        if (id != kMouseId)
            ids.push_back(id);
    for (int id : ids)
        deliver(TouchPhaseQt::Cancelled, id, down_[id].at);
}

void ViewInput::touchEvent(const QTouchEvent& event) {
    if (event.type() == QEvent::TouchCancel) {
        // Qt may name no points at all here.
        cancelAll();
        return;
    }
    // A new sequence: no finger of an old one is still down.
    if (event.type() == QEvent::TouchBegin)
        cancelAll();
    for (const QEventPoint& p : event.points()) {
        const int id = p.id();
        // Positions go through fromGlobal_ when it is set, mapping global coordinates into the
        // view.
        const QPointF at = fromGlobal_ ? fromGlobal_(p.globalPosition()) : p.position();
        switch (p.state()) {
        case QEventPoint::Pressed:
            press(id, at);
            break;
        case QEventPoint::Updated:
            // Only fingers recorded at press move or end, so a shielded press yields no later
            // phases either.
            if (down_.count(id))
                deliver(TouchPhaseQt::Moved, id, toPoint(at));
            break;
        case QEventPoint::Released:
            if (down_.count(id))
                deliver(TouchPhaseQt::Ended, id, toPoint(at));
            break;
        default:
            break;
        }
    }
}

void ViewInput::mousePressed(QPointF at) {
    press(kMouseId, at);
}

void ViewInput::mouseMoved(QPointF at) {
    if (down_.count(kMouseId))
        deliver(TouchPhaseQt::Moved, kMouseId, toPoint(at));
}

void ViewInput::mouseReleased(QPointF at) {
    if (down_.count(kMouseId))
        deliver(TouchPhaseQt::Ended, kMouseId, toPoint(at));
}

bool ViewInput::takeTouches(QEvent& event) {
    switch (event.type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touchEvent(static_cast<const QTouchEvent&>(event));
        // Touch events are reported as handled here and go no further.
        event.accept();
        return true;
    default:
        return false;
    }
}

void ViewInput::mouseEvent(const QMouseEvent& event) {
    // Mouse events Qt synthesizes from touches are dropped, since the touches themselves are
    // already delivered.
    if (event.source() != Qt::MouseEventNotSynthesized)
        return;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (event.button() == Qt::LeftButton)
            mousePressed(event.position());
        break;
    case QEvent::MouseMove:
        mouseMoved(event.position());
        break;
    case QEvent::MouseButtonRelease:
        if (event.button() == Qt::LeftButton)
            mouseReleased(event.position());
        break;
    default:
        break;
    }
}

bool wheelToWindow(QWidget* container, QWheelEvent& event) {
    auto* appWindow = container ? qobject_cast<AppWindow*>(container->window()) : nullptr;
    if (!appWindow)
        return false;
    // Only the vertical angle delta reaches the window.
    appWindow->wheel(event.angleDelta().y());
    event.accept();
    return true;
}

void passKeyToWindow(QWidget* container, QKeyEvent& event) {
    QWidget* top = container ? container->window() : nullptr;
    if (!top)
        return;
    // Keys go to the top-level window's focus widget, or to the window itself when nothing has
    // focus.
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    // A copy is sent so the original can be accepted here whatever the target does with its own.
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                   event.count());
    QCoreApplication::sendEvent(target, &copy);
    event.accept();
}

} // namespace terrabo
