#include "backends/qt/widgets/AppWindow.h"

#include "backends/qt/system/PhoneKeyboard.h"
#include "backends/qt/widgets/AppKeys.h"
#include "backends/qt/widgets/PointScale.h"
#include "backends/qt/widgets/QtViews.h"
#include "backends/qt/widgets/WebHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace terrabo {
namespace {
// One notch of a common mouse wheel, in eighths of a degree.
constexpr int kNotch = 120;
} // namespace

bool AppWindow::isQuitKey(const QKeyEvent* event) {
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return event->key() == Qt::Key_Q && mods == Qt::ControlModifier;
}

AppWindow::AppWindow(QSize screenPoints) : points_(screenPoints), screen_(new QWidget(this)) {
    setWindowTitle(QStringLiteral("Terrabo"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    QPalette bars = palette();
    bars.setColor(QPalette::Window, Qt::black);
    setPalette(bars);
    setAutoFillBackground(true);
    setMinimumSize(std::max(1, points_.width() / 4), std::max(1, points_.height() / 4));
    resize(points_);
    screen_->setGeometry(0, 0, points_.width(), points_.height());
    // Ctrl+Q from every window of the app, the web page's included.
    AppKeys::quitThrough(this);
    // The shell resizes the window for the keyboard after it was asked to
    // show it, and back after it hid it: the next resize follows the rule.
    keyboardUp_ = PhoneKeyboard::up();
    PhoneKeyboard::watch(this, [this](bool up) { keyboardUp_ = up; });
}

AppWindow::~AppWindow() {
    // Widgets held in windows of their own (the web page; under Wayland the
    // widgets over the globe) go before this window does, and web pages
    // first of all, while every window around them is whole: a page deleted
    // with its carrier's window already gone crashes Qt 6.4 in clearFocus.
    QList<QPointer<QObject>> hosted;
    for (QWidget* container : findChildren<QWidget*>())
        if (QObject* widget = container->property(kHostedWidgetProperty).value<QObject*>())
            hosted.append(widget);
    QList<QPointer<WebHost>> pages;
    for (WebHost* host : findChildren<WebHost*>())
        pages.append(host);
    for (const QPointer<QObject>& widget : hosted)
        if (widget)
            for (WebHost* host : widget->findChildren<WebHost*>())
                pages.append(host);
    for (const QPointer<WebHost>& host : pages)
        delete host.data();
    for (const QPointer<QObject>& widget : hosted)
        delete widget.data();
}

// Closed by the window manager or the phone shell: the app ends as Ctrl+Q
// ends it. Left to Qt, the last window closed asks every top-level window to
// close first, and a web page open may refuse: the window was gone and the
// app ran on unseen.
void AppWindow::closeEvent(QCloseEvent* event) {
    if (!requests_) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    requests_(WindowRequest::Quit);
}

double AppWindow::comfortableScale(int widthPoints, int heightPoints) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || widthPoints <= 0 || heightPoints <= 0)
        return 1.0;
    const QRect room = screen->availableGeometry();
    const double fit =
        std::min(0.9 * room.width() / widthPoints, 0.85 * room.height() / heightPoints);
    return std::clamp(std::floor(fit * 4) / 4, 1.0, 8.0);
}

QSize AppWindow::portraitScreen(QSize window, bool keyboardUp) {
    constexpr int kWidth = 320, kShortest = 480, kShortestOverKeyboard = 240;
    if (window.width() <= 0 || window.height() <= 0)
        return {kWidth, kShortest};
    const double height =
        std::round(static_cast<double>(kWidth) * window.height() / window.width());
    // A window wider than 2:3 keeps the shortest screen, with bars at the sides.
    const int shortest = keyboardUp ? kShortestOverKeyboard : kShortest;
    return {kWidth, static_cast<int>(std::clamp(height, static_cast<double>(shortest), 16384.0))};
}

void AppWindow::setScreenFollowsShape(bool follow) {
    if (follow == followShape_)
        return;
    followShape_ = follow;
    fitScreen();
}

void AppWindow::fitScreen() {
    bool changed = false;
    if (followShape_) {
        const QSize shape = portraitScreen(size(), keyboardUp_);
        changed = shape != points_;
        points_ = shape;
    }
    if (points_.isEmpty())
        return;
    const double scale = std::min(static_cast<double>(width()) / points_.width(),
                                  static_cast<double>(height()) / points_.height());
    if (scale <= 0)
        return;
    setPointScale(scale);
    const int w = static_cast<int>(std::lround(points_.width() * scale));
    const int h = static_cast<int>(std::lround(points_.height() * scale));
    screen_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    if (changed)
        qDebug("screen: %d x %d points, %g pixels a point", points_.width(), points_.height(),
               scale);
    if (changed && screenChanged_)
        screenChanged_(points_);
    applyPointScale(screen_);
}

void AppWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitScreen();
}

void AppWindow::request(WindowRequest what) {
    if (requests_)
        requests_(what);
}

void AppWindow::toggleFullScreen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

// Keys reach here when the widget with the focus (the search field while
// typing) left them unused: typed characters stay in the field.
void AppWindow::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (isQuitKey(event)) {
        request(WindowRequest::Quit);
    } else if (event->key() == Qt::Key_F11 && mods == Qt::NoModifier) {
        toggleFullScreen();
    } else if (event->key() == Qt::Key_Escape && isFullScreen()) {
        showNormal();
    } else if ((event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) &&
               mods == Qt::NoModifier) {
        request(WindowRequest::ZoomIn);
    } else if (event->key() == Qt::Key_Minus && mods == Qt::NoModifier) {
        request(WindowRequest::ZoomOut);
    } else if (event->key() == Qt::Key_L && mods == Qt::NoModifier) {
        request(WindowRequest::ToggleAtlas);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void AppWindow::wheelEvent(QWheelEvent* event) {
    wheel(event->angleDelta().y());
    event->accept();
}

void AppWindow::wheel(int angle) {
    // Touchpads send small angles: steps come once they add up to a notch.
    wheelAngle_ += angle;
    while (wheelAngle_ >= kNotch) {
        wheelAngle_ -= kNotch;
        request(WindowRequest::ZoomIn);
    }
    while (wheelAngle_ <= -kNotch) {
        wheelAngle_ += kNotch;
        request(WindowRequest::ZoomOut);
    }
}

} // namespace terrabo
