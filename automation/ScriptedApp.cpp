#include "automation/ScriptedApp.h"

#include "app/overlay/TerraboLayer.h"
#include "app/world/CommandBoard.h"
#include "automation/ScriptedRun.h"
#include "backends/qt/view/DirectorBinding.h"
#include "backends/qt/view/GlView.h"
#include "backends/qt/widgets/PointScale.h"
#include "backends/qt/widgets/QtSuggestions.h"
#include "engine/Director.h"
#include "engine/Menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace terrabo {

using automation::AppEvent;
using automation::BoardCell;

// Only references are kept, so the run and its app must outlive this object.
ScriptedApp::ScriptedApp(ScriptedRun& run) : run_(run), app_(run.app()) {}

ScriptedApp::~ScriptedApp() = default;

void ScriptedApp::frames(int count, double dt) {
    DirectorBinding* binding = app_.platform().binding();
    // Stops early once the app has ended, so a frame that terminates the app ends the loop. For
    // example, frames(3, 0.5) advances the clock by 1.5 seconds in all unless the app ends sooner.
    for (int i = 0; i < count && !run_.endedWith(); ++i) {
        run_.clock().advance(dt);
        // A stopped director draws no frames.
        if (binding && Director::shared().isAnimating())
            binding->renderFrame();
        // Counts every step, even when a stopped director drew nothing; state() reports this
        // count.
        ++frame_;
    }
    // Widgets and replies catch up once the frames are made.
    app_.runtime().processEvents();
}

void ScriptedApp::touch(automation::TouchPhase phase, float x, float y, int taps) {
    GlView* view = app_.platform().glView();
    if (!view)
        return;
    // Maps the script's phase onto the view's own phase type, one to one.
    TouchPhaseQt p = TouchPhaseQt::Began;
    switch (phase) {
    case automation::TouchPhase::Began:
        p = TouchPhaseQt::Began;
        break;
    case automation::TouchPhase::Moved:
        p = TouchPhaseQt::Moved;
        break;
    case automation::TouchPhase::Ended:
        p = TouchPhaseQt::Ended;
        break;
    case automation::TouchPhase::Cancelled:
        p = TouchPhaseQt::Cancelled;
        break;
    }
    // The coordinates reach the view as given, without the pointScale() factor that finger
    // applies.
    view->deliverTouch(p, {x, y}, taps, 0);
    app_.runtime().processEvents();
}

// Fingers come as a touch screen's events to the view, all of them in each
// event, the others standing still, as the window system sends them.
void ScriptedApp::finger(automation::TouchPhase phase, int id, float x, float y) {
    GlView* view = app_.platform().glView();
    if (!view)
        return;
    // The device is made on the first finger and kept for the object's life, because every touch
    // event names it; it allows up to 10 points.
    if (!touchScreen_)
        touchScreen_ = std::make_unique<QPointingDevice>(
            QStringLiteral("scripted touch screen"), 1, QInputDevice::DeviceType::TouchScreen,
            QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
    // Script coordinates are multiplied into view pixels. With a scale of 2, (100, 50) becomes
    // (200, 100).
    const QPointF at(x * pointScale(), y * pointScale());
    // Read before the map changes: no finger down means this event opens a touch sequence.
    const bool first = fingers_.empty();
    QEventPoint::State state = QEventPoint::Updated;
    switch (phase) {
    case automation::TouchPhase::Began:
        state = QEventPoint::Pressed;
        // A Began on an id that is already down only moves that finger.
        fingers_[id] = at;
        break;
    case automation::TouchPhase::Moved:
        fingers_[id] = at;
        break;
    case automation::TouchPhase::Ended:
    case automation::TouchPhase::Cancelled:
        state = QEventPoint::Released;
        // The lifted finger leaves the map before the point list is built, so it appears only
        // once, as the Released point.
        fingers_.erase(id);
        break;
    }
    // The acting finger comes first, and each other finger still down follows as Stationary at its
    // last position.
    QList<QEventPoint> points{QEventPoint(id, state, at, view->mapToGlobal(at))};
    for (const auto& [other, where] : fingers_)
        if (other != id)
            points.append(
                QEventPoint(other, QEventPoint::Stationary, where, view->mapToGlobal(where)));
    // Cancel takes precedence, then a sequence with no finger down before begins, then a sequence
    // with no finger left ends; anything else is an update. With finger 1 down, Began on id 2
    // gives a TouchUpdate (2 Pressed, 1 Stationary). A later Ended on 1 and then on 2 gives a
    // TouchUpdate and then a TouchEnd.
    QEvent::Type type = QEvent::TouchUpdate;
    if (phase == automation::TouchPhase::Cancelled)
        type = QEvent::TouchCancel;
    else if (first)
        type = QEvent::TouchBegin;
    else if (fingers_.empty())
        type = QEvent::TouchEnd;
    QTouchEvent event(type, touchScreen_.get(), Qt::NoModifier, points);
    QCoreApplication::sendEvent(view, &event);
    app_.runtime().processEvents();
}

// "done" presses the web panel's button through the platform. Every other name is looked up among
// the overlay's nodes and then tapped.
bool ScriptedApp::button(const std::string& name, std::string& error) {
    TerraboLayer* overlay = app_.overlay();
    if (name == "done") {
        // The panel's own button, pressed as a finger would.
        if (!overlay || !overlay->webDisplayView) {
            error = "no web panel is shown";
            return false;
        }
        app_.platform().pressPanelDone(*overlay->webDisplayView);
        app_.runtime().processEvents();
        return true;
    }
    Node* control = nullptr;
    if (overlay) {
        if (name == "zoomIn")
            control = overlay->zoomInButton;
        else if (name == "zoomOut")
            control = overlay->zoomOutButton;
        else if (name == "search")
            control = overlay->serButt;
        else if (name == "flag")
            control = overlay->flagButt;
        else if (name == "home")
            control = overlay->homeLocButt;
        else if (name == "more" && overlay->serButt && overlay->serButt->parent())
            for (const auto& child : overlay->serButt->parent()->children())
                if (child->zOrder() == 3)
                    control = child.get();
    }
    // Reached for an unknown name, an absent overlay, or a control member that is null.
    if (!control) {
        error = "no control named " + name + " on screen";
        return false;
    }
    // The centre of the control, from the engine's convention into the view's.
    const Size size = control->contentSize();
    // The centre is taken in world coordinates. The touch's y is then measured down from the top,
    // as height minus y: with a window height of 480, a centre at y 400 is touched at y 80.
    const Vec3 centre =
        control->nodeToWorldTransform().transformPoint({size.width / 2, size.height / 2, 0});
    const float height = Director::shared().winSize().height;
    // A tap is a Began followed by an Ended at the same point, and each one processes events.
    touch(automation::TouchPhase::Began, centre.x, height - centre.y, 1);
    touch(automation::TouchPhase::Ended, centre.x, height - centre.y, 1);
    return true;
}

// Text goes in only while the field is in a view hierarchy; otherwise it is dropped, but events
// are still processed.
void ScriptedApp::type(const std::string& text) {
    TerraboLayer* overlay = app_.overlay();
    if (overlay && overlay->myText && overlay->myText->hasSuperview())
        overlay->myText->setText(text);
    app_.runtime().processEvents();
}

void ScriptedApp::pressReturn() {
    TerraboLayer* overlay = app_.overlay();
    if (overlay && overlay->myText && overlay->myText->hasSuperview())
        overlay->myText->pressReturn();
    app_.runtime().processEvents();
}

// A false result from the platform means no alert was there to press.
bool ScriptedApp::alertOk(std::string& error) {
    if (!app_.platform().pressTopAlertButton()) {
        error = "no alert is on screen";
        return false;
    }
    app_.runtime().processEvents();
    return true;
}

bool ScriptedApp::panelWaitLoaded(double seconds, std::string& error) {
    TerraboLayer* overlay = app_.overlay();
    if (!overlay || !overlay->webDisplayView) {
        error = "no web panel is shown";
        return false;
    }
    // Polls every 0.05 seconds for up to the given number of seconds. The check after the loop
    // means that seconds = 0 still succeeds for a panel that has already loaded.
    const double step = 0.05;
    for (double waited = 0; waited < seconds; waited += step) {
        if (overlay->myWebView && overlay->myWebView->loaded())
            return true;
        app_.runtime().waitFor(step);
        // If the panel closes while waiting, the loop stops early, and the final check decides the
        // result.
        if (!overlay->webDisplayView)
            break;
    }
    if (overlay->myWebView && overlay->myWebView->loaded())
        return true;
    error = "the web panel did not finish loading";
    return false;
}

// Each event calls the matching delegate hook, except Terminate, which goes through the app. No
// events are processed afterwards.
void ScriptedApp::appEvent(AppEvent event) {
    TerraboAppDelegate& d = app_.delegate();
    switch (event) {
    case AppEvent::Resign:
        d.applicationWillResignActive();
        break;
    case AppEvent::Activate:
        d.applicationDidBecomeActive();
        break;
    case AppEvent::Background:
        d.applicationDidEnterBackground();
        break;
    case AppEvent::Foreground:
        d.applicationWillEnterForeground();
        break;
    case AppEvent::Terminate:
        app_.terminate();
        break;
    case AppEvent::MemoryWarning:
        d.applicationDidReceiveMemoryWarning();
        break;
    case AppEvent::TimeChange:
        d.applicationSignificantTimeChange();
        break;
    }
}

void ScriptedApp::network(automation::NetworkAnswer answer) {
    network_ = answer;
    using automation::NetworkFlag;
    RouteFlags& flags = run_.network().flags;
    flags.reachable = answer.has(NetworkFlag::Reachable);
    flags.cellular = answer.has(NetworkFlag::Cellular);
    flags.connectionRequired = answer.has(NetworkFlag::ConnectionRequired);
    flags.connectionOnTraffic = answer.has(NetworkFlag::OnTraffic);
    flags.connectionOnDemand = answer.has(NetworkFlag::OnDemand);
    flags.interventionRequired = answer.has(NetworkFlag::InterventionRequired);
}
// Only the first manager that is updating and has a delegate receives the fix; with none, nothing
// happens.
void ScriptedApp::locationFix(double lat, double lon) {
    run_.location().answerFix(lat, lon);
    app_.runtime().processEvents();
}

void ScriptedApp::locationError() {
    run_.location().answerError();
    app_.runtime().processEvents();
}

void ScriptedApp::board(BoardCell cell, double value) {
    CommandBoard& b = commandBoard();
    // Any nonzero value sets a flag to 1, so 0.3 gives 1 and 0.0 gives 0.
    const auto flag = static_cast<std::uint8_t>(value != 0.0 ? 1 : 0);
    switch (cell) {
    case BoardCell::AutoZoomPending:
        b.autoZoomPending = flag;
        break;
    case BoardCell::CamResetPending:
        b.camResetPending = flag;
        break;
    case BoardCell::SpinOn:
        b.spinOn = flag;
        break;
    case BoardCell::AutoZoomSteps:
        // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        b.autoZoomSteps = static_cast<std::int32_t>(std::lround(value));
        break;
    case BoardCell::ViewResetPending:
        b.viewResetPending = flag;
        break;
    case BoardCell::TargetLat:
        // The target coordinates are narrowed to float.
        b.targetLat = static_cast<float>(value);
        break;
    case BoardCell::SwipeLeftPending:
        b.swipeLeftPending = flag;
        break;
    case BoardCell::TargetLon:
        b.targetLon = static_cast<float>(value);
        break;
    case BoardCell::SwipeRightPending:
        b.swipeRightPending = flag;
        break;
    case BoardCell::TurnPending:
        b.turnPending = flag;
        break;
    case BoardCell::ZoomInPending:
        b.zoomInPending = flag;
        break;
    case BoardCell::ZoomOutPending:
        b.zoomOutPending = flag;
        break;
    }
}

void ScriptedApp::clearLog() {
    run_.clearLog();
}
void ScriptedApp::clearRequests() {
    // Empties the recording client's list of requests sent so far.
    run_.http().sent.clear();
}

automation::Json ScriptedApp::state() {
    // Built from the live objects, together with the number of frames stepped.
    return appState(run_, frame_);
}

bool ScriptedApp::screenshot(const std::string& file, std::string& error) {
    return QtRuntime::screenshot(app_.platform(), file, error);
}

void ScriptedApp::resizeWindow(int width, int height) {
    QWidget* window = app_.platform().windowWidget();
    if (!window)
        return;
    // Reshaped as a person would, the screen follows, unless --screen fixed it.
    if (!app_.options().screenFixed)
        app_.platform().setScreenFollowsWindow(true);
    window->resize(width, height);
    // The window system answers the resize in its own time.
    for (int i = 0; i < 100 && window->size() != QSize(width, height); ++i)
        app_.runtime().waitFor(0.01);
    app_.runtime().processEvents();
}

namespace {
// A key press as a keyboard would give it: key code, modifiers and the text it types.
struct KeyStroke {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// Named keys get fixed strokes. Any other name keys by its first character: "a" gives Qt::Key_A
// with text "a", a single non-letter uses its own code, and anything else gives Qt::Key_unknown
// with the name as text.
KeyStroke keyStroke(const std::string& name) {
    if (name == "Escape")
        return {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
    if (name == "Return")
        return {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
    if (name == "plus")
        return {Qt::Key_Plus, Qt::ShiftModifier, QStringLiteral("+")};
    if (name == "minus")
        return {Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-")};
    if (name == "equal")
        return {Qt::Key_Equal, Qt::NoModifier, QStringLiteral("=")};
    if (name == "Up")
        return {Qt::Key_Up, Qt::NoModifier, {}};
    if (name == "Down")
        return {Qt::Key_Down, Qt::NoModifier, {}};
    if (name == "F11")
        return {Qt::Key_F11, Qt::NoModifier, {}};
    if (name == "ctrl+q")
        return {Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11")};
    const QString text = QString::fromStdString(name);
    // An empty name gives a null character, which is no letter, so the key stays Qt::Key_unknown
    // with empty text.
    const QChar first = text.isEmpty() ? QChar() : text.front();
    int key = Qt::Key_unknown;
    if (first.isLetter())
        key = first.toUpper().unicode();
    else if (text.size() == 1)
        key = first.unicode();
    return {key, Qt::NoModifier, text};
}
} // namespace

void ScriptedApp::key(const std::string& name) {
    QWidget* window = app_.platform().windowWidget();
    if (!window)
        return;
    // Keys go where a keyboard's go: the window's focus widget, else the window.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    const KeyStroke k = keyStroke(name);
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    QApplication::sendEvent(target, &press);
    // The press may have ended the app, for example ctrl+q through the quit handler; in that case
    // no release is sent.
    if (run_.endedWith())
        return;
    // The focus widget is read again, because the press may have moved it.
    QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
    QApplication::sendEvent(focus, &release);
    app_.runtime().processEvents();
}

void ScriptedApp::wheel(int steps) {
    GlView* view = app_.platform().glView();
    if (!view)
        return;
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    const QPointF global = view->mapToGlobal(centre);
    // Each step is one wheel event of 120 units, one standard notch of angle delta, at the view's
    // centre. Its sign follows steps: -3 sends three events of -120, and 0 sends none.
    const int notch = steps < 0 ? -120 : 120;
    for (int i = 0; i < std::abs(steps); ++i) {
        QWheelEvent event(centre, global, QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }
    app_.runtime().processEvents();
}

bool ScriptedApp::suggestionsWait(double seconds, std::string& error) {
    TerraboLayer* overlay = app_.overlay();
    const auto arrived = [&] {
        return overlay && overlay->suggestions && overlay->suggestions->answered();
    };
    const double step = 0.01;
    // Polls every 0.01 seconds; the event processing afterwards lets the answer's effects land
    // before the final check.
    for (double waited = 0; waited < seconds && !arrived(); waited += step)
        app_.runtime().waitFor(step);
    app_.runtime().processEvents();
    if (arrived())
        return true;
    // The message tells a suggestions object that has not answered apart from one that does not
    // exist at all.
    error = overlay && overlay->suggestions ? "the suggestions for the field's text did not arrive"
                                            : "no search field is being edited";
    return false;
}

bool ScriptedApp::suggestion(int row, std::string& error) {
    TerraboLayer* overlay = app_.overlay();
    // The cast yields null for any list that is not the Qt one, and that case ends in the error
    // below.
    auto* list = overlay ? dynamic_cast<QtSuggestionList*>(overlay->suggestionList.get()) : nullptr;
    QListWidget* widget = list ? list->list() : nullptr;
    if (!widget || !widget->isVisible() || row >= widget->count()) {
        error = "no suggestion " + std::to_string(row) + " on screen";
        return false;
    }
    // A finger on the row's middle, as the window system delivers it.
    QWidget* viewport = widget->viewport();
    // Press and release at the centre of the row's rectangle, in viewport coordinates, as a click.
    const QPointF at = widget->visualItemRect(widget->item(row)).center();
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    app_.runtime().processEvents();
    return true;
}

bool ScriptedApp::appEnded(int& status) {
    // status is written only when the app has ended.
    if (!run_.endedWith())
        return false;
    status = *run_.endedWith();
    return true;
}

} // namespace terrabo
