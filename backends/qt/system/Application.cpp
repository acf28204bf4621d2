/*
 * Delivers events as QApplication does, except that a drag event reaching an object whose delivery
 * of a drag is still under way is ignored and reported unhandled.
 */
#include "backends/qt/system/Application.h"

#include <QEvent>

namespace terrabo {

static bool isDrag(const QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (!receiver || !isDrag(event))
        return QApplication::notify(receiver, event);
    // This is a nested drag for the same receiver, so it is refused and the outer delivery carries
    // on.
    if (handingOnDrag_.contains(receiver)) {
        event->ignore();
        return false;
    }
    // The receiver is marked only while its own delivery lasts, so the next drag passes.
    handingOnDrag_.insert(receiver);
    const bool handled = QApplication::notify(receiver, event);
    handingOnDrag_.remove(receiver);
    return handled;
}

} // namespace terrabo
