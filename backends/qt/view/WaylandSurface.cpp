/*
 * Shows the GL view under Wayland: WindowExposure follows its container to the top-level window
 * when the container is shown, then reports each exposure of that window one loop turn later. The
 * two free functions act at once on the view and on the container's parent.
 */
#include "backends/qt/view/WaylandSurface.h"

#include <QEvent>
#include <QOpenGLWindow>
#include <QTimer>

namespace terrabo {

void WindowExposure::watch(QWidget* container) {
    container_ = container;
    container->installEventFilter(this);
}

bool WindowExposure::eventFilter(QObject* watched, QEvent* event) {
    QWidget* container = container_;
    // The top-level window is looked up on every Show, so the filter follows a container moved to
    // another window and leaves the old one first.
    if (watched == container && event->type() == QEvent::Show) {
        QWindow* top = container->window()->windowHandle();
        if (top && top != top_) {
            if (top_)
                top_->removeEventFilter(this);
            top_ = top;
            top_->installEventFilter(this);
        }
    } else if (watched == top_ && event->type() == QEvent::Expose) {
        // A zero timeout runs the callback after this expose has been handled, not inside it.
        QTimer::singleShot(0, this, [this] { exposed_(); });
    }
    return false;
}

void exposeShownTooEarly(QOpenGLWindow& view) {
    if (!view.isExposed() && !view.isValid()) {
        view.hide();
        view.show();
    }
}

void commitWindowSurface(QWidget* container) {
    if (container && container->parentWidget())
        container->parentWidget()->update(QRect(container->geometry().topLeft(), QSize(1, 1)));
}

} // namespace terrabo
