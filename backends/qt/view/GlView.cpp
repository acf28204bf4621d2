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
    connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
        if (presenter_)
            presenter_->bufferReplaced();
        pacer_.presented();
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

FramePacer::Hooks GlView::pacing() {
    FramePacer::Hooks hooks;
    // Another app in front, the overview, a locked screen: the compositor
    // shows nothing of the window.
    hooks.shown = [this] {
        QWindow* top = wayland_ && container_ ? container_->window()->windowHandle() : nullptr;
        return !wayland_ || (top && top->isExposed());
    };
    hooks.tick = [this] { return frame_ && frame_(); };
    hooks.presentedByHand = [this] { return presentUnexposed(); };
    hooks.resumed = [this] {
        if (resumed_)
            resumed_();
    };
    return hooks;
}

void GlView::startFrames(double interval, int kind) {
    pacer_.start(interval, kind);
}

void GlView::stopFrames() {
    pacer_.stop();
}

bool GlView::presentUnexposed() {
    if (!wayland_ || isExposed() || !isValid())
        return false;
    // Wayland, Qt 6.4: Qt stops painting a sub-surface whose frame callback
    // came late, and only a presented frame brings the callback back: this
    // one is presented by hand while the window itself is shown.
    makeCurrent();
    paintGL();
    context()->swapBuffers(this);
    return true;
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
    pacer_.resume();
}

void GlView::initializeGL() {
    glReady_ = true;
    presenter_ = FramePresenter::choose(context());
    if (init_)
        init_();
}

void GlView::resizeGL(int, int) {
    snapshotDue_ = true;
    pacer_.resized();
    if (presenter_)
        presenter_->bufferReplaced();
}

bool GlView::takeSettlingPaint() {
    return pacer_.takeSettlingPaint();
}

bool GlView::canPresentRegion() const {
    return presenter_ && presenter_->showsRegions() && isExposed() && size() == paintedSize_;
}

void GlView::presentRegion(int x, int y, int width, int height) const {
    if (presenter_)
        presenter_->showRegion(x, y, width, height);
}

int GlView::backBufferAge() const {
    return presenter_ ? presenter_->bufferAge() : 0;
}

void GlView::keepBackBuffer() {
    if (presenter_)
        presenter_->drawnWithoutSwap();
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
