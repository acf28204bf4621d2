/*
 * Draws the GL view's snapshot in its container's parent by filtering the paint events of that
 * parent. It follows the container when it is given a new parent.
 */
#include "backends/qt/view/SnapshotUnderlay.h"

#include <QEvent>
#include <QPainter>

namespace terrabo {

void SnapshotUnderlay::watch(QWidget* container) {
    container_ = container;
    container->installEventFilter(this);
    follow(container->parentWidget());
}

bool SnapshotUnderlay::eventFilter(QObject* watched, QEvent* event) {
    QWidget* container = container_;
    if (watched == container && event->type() == QEvent::ParentChange) {
        follow(container->parentWidget());
    } else if (watched == parent_ && event->type() == QEvent::Paint && container &&
               container->isVisible() && !snapshot_().isNull()) {
        QPainter painter(parent_);
        painter.drawImage(QRectF(container->geometry()), snapshot_());
    }
    // False lets every event go on to its widget, so the parent's own paint still runs after the
    // snapshot is drawn.
    return false;
}

void SnapshotUnderlay::follow(QWidget* parent) {
    // The old parent stops drawing the snapshot once the container leaves it.
    if (parent_)
        parent_->removeEventFilter(this);
    parent_ = parent;
    if (parent_)
        parent_->installEventFilter(this);
}

} // namespace terrabo
