#include "backends/qt/view/GlView.h"

#include "backends/qt/view/SnapshotUnderlay.h"
#include "backends/qt/view/WaylandSurface.h"
#include "backends/qt/widgets/PointScale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>

#include <cmath>

namespace terrabo {

// No context to share: the view composes nothing with anyone.
GlView::GlView(QWidget* parent) : QOpenGLWindow(nullptr, NoPartialUpdate) {
    setFormat(surfaceFormat());
    // Keys belong to the widgets (the search field, the window's shortcuts).
    setFlag(Qt::WindowDoesNotAcceptFocus);
    container_ = QWidget::createWindowContainer(this, parent);
    container_->setFocusPolicy(Qt::NoFocus);
    (new SnapshotUnderlay(this, [this]() -> const QImage& {
        return snapshot_;
    }))->watch(container_);
    wayland_ = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (wayland_)
        (new WindowExposure(this, [this] { topExposed(); }))->watch(container_);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &GlView::nextFrame);
    connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
        backBufferKept_ = false;
        if (awaitingSwap_) {
            awaitingSwap_ = false;
            scheduleFrame();
        }
    });
}

GlView::~GlView() {
    if (const auto destroying = std::move(destroying_))
        destroying();
}

// GL ES 3.0 where the driver has it, else 2.0 (the PinePhone's Mali-400, the
// Librem 5's Vivante). Qt's GLX backend steps down by itself when 3.0 is
// refused, its EGL one (Wayland) fails instead: one context is tried first,
// when there is an application to make it. The renderer reads the version it
// got from the context.
static int glesMajorOnOffer() {
    if (!QGuiApplication::instance())
        return 3;
    static const int major = [] {
        QSurfaceFormat wanted;
        wanted.setRenderableType(QSurfaceFormat::OpenGLES);
        wanted.setVersion(3, 0);
        QOpenGLContext probe;
        probe.setFormat(wanted);
        return probe.create() && probe.format().majorVersion() >= 3 ? 3 : 2;
    }();
    return major;
}

QSurfaceFormat GlView::surfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(glesMajorOnOffer(), 0);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(16);
    return format;
}

void GlView::startFrames(double interval, int kind) {
    stopFrames();
    running_ = true;
    kind_ = kind;
    interval_ = std::max<qint64>(1'000'000, std::llround(interval * 1e9));
    pace_.start();
    due_ = 0;
    timer_.start(0);
}

void GlView::stopFrames() {
    running_ = false;
    awaitingSwap_ = false;
    suspended_ = false;
    timer_.stop();
}

void GlView::nextFrame() {
    if (!running_)
        return;
    awaitingSwap_ = false;
    // Another app in front, the overview, a locked screen: the compositor
    // shows nothing of the window, and nothing is ticked until it does.
    QWindow* top = wayland_ && container_ ? container_->window()->windowHandle() : nullptr;
    if (wayland_ && (!top || !top->isExposed())) {
        suspended_ = true;
        return;
    }
    const bool painting = frame_ && frame_();
    if (painting && wayland_ && !isExposed() && isValid()) {
        // Qt stops painting a sub-surface whose frame callback came late,
        // and only a presented frame brings the callback back: this one is
        // presented by hand while the window itself is shown.
        makeCurrent();
        paintGL();
        context()->swapBuffers(this);
        scheduleFrame();
        return;
    }
    if (painting && kind_ == 3) {
        // The presented frame schedules the next; should none come (a hidden
        // window paints nothing), the timer goes on after a few intervals.
        awaitingSwap_ = true;
        timer_.start(static_cast<int>(4 * interval_ / 1'000'000));
        return;
    }
    scheduleFrame();
}

void GlView::scheduleFrame() {
    if (!running_)
        return;
    const qint64 now = pace_.nsecsElapsed();
    // Due one interval after the last was due; a late frame moves the beat
    // instead of bringing a burst of frames to catch up.
    due_ = std::max(due_ + interval_, now);
    const qint64 wait = due_ - now;
    timer_.start(static_cast<int>((wait + 999'999) / 1'000'000));
}

void GlView::exposeEvent(QExposeEvent* e) {
    QOpenGLWindow::exposeEvent(e);
    if (isExposed())
        resumeFrames();
}

void GlView::topExposed() {
    QWidget* top = container_ ? container_->window() : nullptr;
    if (!top || !top->windowHandle() || !top->windowHandle()->isExposed() || !isVisible())
        return;
    exposeShownTooEarly(*this);
    resumeFrames();
}

void GlView::resumeFrames() {
    if (!suspended_ || !running_)
        return;
    suspended_ = false;
    // The time out of sight is no step of the animation.
    if (resumed_)
        resumed_();
    timer_.start(0);
}

void GlView::initializeGL() {
    glReady_ = true;
    backBuffer_.attach(context());
    backBufferKept_ = false;
    qInfo("frames: %s", backBuffer_.canPresentRegion()
                            ? "only what changed, shown by copying that region"
                        : backBuffer_.knowsAge() ? "only what changed since the buffer's last frame"
                                                 : "whole, the window system keeps no buffer");
    if (init_)
        init_();
}

void GlView::resizeGL(int, int) {
    snapshotDue_ = true;
    settlingPaints_ = kSettlingPaints;
    backBufferKept_ = false;
}

bool GlView::takeSettlingPaint() {
    if (settlingPaints_ <= 0)
        return false;
    --settlingPaints_;
    return true;
}

bool GlView::canPresentRegion() const {
    return backBuffer_.canPresentRegion() && isExposed() && size() == paintedSize_;
}

int GlView::backBufferAge() const {
    return backBufferKept_ ? 1 : backBuffer_.age();
}

void GlView::paintGL() {
    paintedSize_ = size();
    drawScene();
    if (snapshotDue_) {
        snapshotDue_ = false;
        readSnapshot();
    } else if (wayland_) {
        commitWindowSurface(container_);
    }
}

bool GlView::ensureContext() {
    // The context comes with the first exposure of the window, which a
    // loaded machine can keep waiting for a while.
    const QDeadlineTimer deadline(10000);
    while (!isValid() && isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return isValid();
}

void GlView::drawScene() {
    const qreal ratio = devicePixelRatio();
    if (!paint_) {
        auto* gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    paint_(static_cast<int>(std::lround(width() * ratio)),
           static_cast<int>(std::lround(height() * ratio)),
           static_cast<float>(ratio * pointScale()));
}

void GlView::readSnapshot() {
    const qreal ratio = devicePixelRatio();
    const int w = static_cast<int>(std::lround(width() * ratio));
    const int h = static_cast<int>(std::lround(height() * ratio));
    if (w <= 0 || h <= 0)
        return;
    // The screen is opaque: the alpha the frame left behind means nothing.
    QImage image(w, h, QImage::Format_RGBX8888);
    auto* gl = context()->functions();
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    snapshot_ = image.mirrored();
    snapshot_.setDevicePixelRatio(ratio);
    if (container_ && container_->parentWidget())
        container_->parentWidget()->update(container_->geometry());
}

void GlView::refreshSnapshot() {
    if (!ensureContext())
        return;
    makeCurrent();
    drawScene();
    readSnapshot();
    doneCurrent();
}

void GlView::deliverTouch(TouchPhaseQt phase, Vec2 point, int tapCount, int id) {
    if (touch_)
        touch_(phase, point, tapCount, id);
}

bool GlView::event(QEvent* e) {
    return input_.takeTouches(*e) || QOpenGLWindow::event(e);
}

void GlView::mousePressEvent(QMouseEvent* e) {
    input_.mouseEvent(*e);
}
void GlView::mouseMoveEvent(QMouseEvent* e) {
    input_.mouseEvent(*e);
}
void GlView::mouseReleaseEvent(QMouseEvent* e) {
    input_.mouseEvent(*e);
}

void GlView::wheelEvent(QWheelEvent* e) {
    if (!wheelToWindow(container_, *e))
        QOpenGLWindow::wheelEvent(e);
}

void GlView::keyPressEvent(QKeyEvent* e) {
    passKeyToWindow(container_, *e);
}
void GlView::keyReleaseEvent(QKeyEvent* e) {
    passKeyToWindow(container_, *e);
}

} // namespace terrabo
