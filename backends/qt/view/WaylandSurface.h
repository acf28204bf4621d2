#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

class QOpenGLWindow;

namespace terrabo {

// What the GL view needs under Wayland with Qt 6.4, where it is a sub-surface
// of the app window's surface. Each goes once that Qt is gone.

// Qt 6.4 exposes a sub-surface only if it is shown after its window was: one
// shown with the window, before the compositor's first configure, stays
// unexposed and never paints. This tells when the window is exposed, in a
// later turn of the loop (the view's own exposure follows the window's in the
// same turn), so that the view can be shown again (exposeShownTooEarly).
class WindowExposure final : public QObject {
  public:
    WindowExposure(QObject* owner, std::function<void()> exposed)
        : QObject(owner), exposed_(std::move(exposed)) {}

    void watch(QWidget* container);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> exposed_;
    QPointer<QWidget> container_;
    QPointer<QWindow> top_;
};

// A view never exposed has no context yet: hidden and shown again, it gets
// its exposure.
void exposeShownTooEarly(QOpenGLWindow& view);

// Qt 6.4's compositor side takes a sub-surface's new frame, and answers it
// with a frame callback, only when the window's own surface is committed
// again: one pixel of the window is repainted under the view for that.
void commitWindowSurface(QWidget* container);

} // namespace terrabo
