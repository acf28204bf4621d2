#pragma once

#include "backends/qt/view/FramePacer.h"
#include "backends/qt/view/FramePresenter.h"
#include "backends/qt/view/ViewInput.h"
#include "base/Vec.h"
#include "platform/View.h"

#include <QImage>
#include <QOpenGLWindow>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace terrabo {

// The rendering view: a GL ES 3.0 or 2.0 window (32-bit RGBA, 16-bit depth) that turns
// fingers and the mouse into touches and paints whenever its frame trigger asks.
//
// It is a native window held in the widget tree by a container widget, so
// frames go straight to the screen: a GL widget would draw into a texture
// that the window system composes again with the other widgets at every
// frame, which costs more than the frame itself on a software rasteriser.
// Widgets over it must be native windows too; what shows through their
// transparent parts, and what a grab of the window shows, is the view's last
// snapshot, painted under the container by its parent.
class GlView final : public QOpenGLWindow {
    Q_OBJECT
  public:
    using PaintHandler = std::function<void(int pixelWidth, int pixelHeight, float pixelRatio)>;
    using InitHandler = std::function<void()>;
    // One tick of the frame trigger; true when it asked for a paint.
    using FrameHandler = std::function<bool()>;
    // One touch of one phase, in the view's convention (points, origin top left).
    using TouchHandler = ViewInput::Deliver;

    explicit GlView(QWidget* parent = nullptr);
    ~GlView() override;

    // The widget that places the view among the others; it owns the view.
    QWidget* widget() const { return container_; }

    static QSurfaceFormat surfaceFormat();

    void setPaintHandler(PaintHandler h) { paint_ = std::move(h); }
    void setInitHandler(InitHandler h) { init_ = std::move(h); }
    void setFrameHandler(FrameHandler h) { frame_ = std::move(h); }
    void setTouchHandler(TouchHandler h) { touch_ = std::move(h); }
    // Called first thing in the destructor, while the view is still a GlView.
    void setDestroyHandler(std::function<void()> h) { destroying_ = std::move(h); }
    // Called when frames go on after the window was out of sight for a while.
    void setResumeHandler(std::function<void()> h) { resumed_ = std::move(h); }

    // The path every touch takes into the engine, real or scripted.
    void deliverTouch(TouchPhaseQt phase, Vec2 point, int tapCount, int id = 0);

    // The frame trigger (see FramePacer.h).
    void startFrames(double interval, int kind);
    void stopFrames();
    bool framesRunning() const { return pacer_.running(); }

    bool glReady() const { return glReady_; }

    // Draws the current frame again and keeps it as the picture under the
    // container (for grabs of the window and the widgets over the view).
    void refreshSnapshot();
    // Waits for the window's first exposure, which brings the GL context.
    bool ensureContext();
    const QImage& snapshot() const { return snapshot_; }

    // How frames reach the screen: the way chosen with the context (see
    // FramePresenter.h); before there is one, age 0 and no regions.
    // How many frames old the back buffer's content is (1: the last frame
    // drawn), 0 when unknown; with the context current.
    int backBufferAge() const;
    // After a frame drawn outside the window system's paint: the back buffer
    // holds it until the next swap.
    void keepBackBuffer();
    // Whether the next frame can be shown a region at a time without a swap,
    // and the showing of one (pixels, origin bottom left). Only swaps make the
    // buffer follow the window's size, so a resized window is painted once
    // through the window system first.
    bool canPresentRegion() const;
    void presentRegion(int x, int y, int width, int height) const;
    // A whole paint after a resize, whether anything changed or not (see FramePacer.h).
    bool takeSettlingPaint();

  protected:
    void exposeEvent(QExposeEvent* e) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

  private:
    FramePacer::Hooks pacing();
    bool presentUnexposed();
    void drawScene();
    void readSnapshot();
    void topExposed();
    void resumeFrames();

    PaintHandler paint_;
    InitHandler init_;
    FrameHandler frame_;
    TouchHandler touch_;
    std::function<void()> destroying_;
    std::function<void()> resumed_;
    QPointer<QWidget> container_;
    QImage snapshot_;
    bool snapshotDue_ = true;
    std::unique_ptr<FramePresenter> presenter_;
    QSize paintedSize_; // of the last frame the window system painted
    // Under Wayland the view is a sub-surface of the window.
    bool wayland_ = false;
    bool glReady_ = false;
    FramePacer pacer_{pacing()};
    ViewInput input_{[this](TouchPhaseQt phase, Vec2 at, int taps, int id) {
                         deliverTouch(phase, at, taps, id);
                     },
                     [this](QPointF global) { return mapFromGlobal(global); }};
};

} // namespace terrabo
