#include "backends/qt/system/LifecycleMonitor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindowStateChangeEvent>

#include <cstdlib>

namespace terrabo {

namespace {
// A wall clock that drifts from the monotonic one by more than this was set.
constexpr qint64 kClockJumpMs = 2000;

void call(const std::function<void()>& f) {
    if (f)
        f();
}
} // namespace

LifecycleMonitor::LifecycleMonitor(QWidget* window, LifecycleHandlers handlers)
    : window_(window), handlers_(std::move(handlers)) {
    if (window_)
        window_->installEventFilter(this);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { call(handlers_.willTerminate); });
    // Active while any window of the app is: the app's own alert takes the
    // activation from the main window, and the app is no less in front for
    // it (without a window manager nothing would give it back either).
    active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setActive(state == Qt::ApplicationActive); });
    monotonic_.start();
    const QDateTime now = QDateTime::currentDateTime();
    wallAtStart_ = now.toMSecsSinceEpoch();
    day_ = now.date();
    utcOffset_ = now.offsetFromUtc();
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &LifecycleMonitor::checkClock);
    clockTimer_.start();
}

bool LifecycleMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (window_->windowState() & Qt::WindowMinimized)
            call(handlers_.didEnterBackground);
        break;
    case QEvent::Hide:
        // A window hidden by the shell (not closed by us) means the app went away.
        if (!QCoreApplication::closingDown() && window_->isMinimized())
            call(handlers_.didEnterBackground);
        break;
    default:
        break;
    }
    return false;
}

void LifecycleMonitor::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    call(active ? handlers_.didBecomeActive : handlers_.willResignActive);
}

void LifecycleMonitor::checkClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 expected = wallAtStart_ + monotonic_.elapsed();
    const bool jumped = std::llabs(now.toMSecsSinceEpoch() - expected) > kClockJumpMs;
    const bool newDay = now.date() != day_;
    const bool newOffset = now.offsetFromUtc() != utcOffset_;
    if (jumped) {
        wallAtStart_ = now.toMSecsSinceEpoch();
        monotonic_.restart();
    }
    day_ = now.date();
    utcOffset_ = now.offsetFromUtc();
    if (jumped || newDay || newOffset)
        call(handlers_.significantTimeChange);
}

} // namespace terrabo
