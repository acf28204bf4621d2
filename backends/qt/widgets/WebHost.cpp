#include "backends/qt/widgets/WebHost.h"

#include "backends/qt/widgets/QtViews.h"

#include <QEvent>
#include <QOpenGLWidget>
#include <QWindow>

namespace terrabo {

WebHost::WebHost(QWidget* page, QWidget* parent) : QWidget(parent), page_(page) {
    // The web engine asks for GL composing only once it shows a page, and
    // Qt then makes the page's window anew, under the container's feet. A
    // GL widget from the start gets the window right the first time.
    auto* gl = new QOpenGLWidget(page);
    gl->setGeometry(0, 0, 1, 1);
    gl->lower();
    page->winId();
    pageWindow_ = page->windowHandle();
    container_ = QWidget::createWindowContainer(pageWindow_);
    container_->setProperty(kHostedWidgetProperty, QVariant::fromValue<QObject*>(page));
}

WebHost::~WebHost() {
    // The container would take the page's window with it and leave the page
    // without one: the page goes first, with its window. The app window sees
    // to it that hosts go before it does (its own window holds the page's).
    if (page_) {
        if (pageWindow_)
            pageWindow_->setParent(nullptr);
        delete page_.data();
    }
    delete container_.data();
}

bool WebHost::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        place();
        break;
    case QEvent::Hide:
        if (container_)
            container_->hide();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void WebHost::place() {
    if (!container_ || !isVisible())
        return;
    QWidget* screen = this;
    while (screen->parentWidget() && !screen->parentWidget()->isWindow())
        screen = screen->parentWidget();
    if (container_->parentWidget() != screen)
        container_->setParent(screen);
    container_->setGeometry(QRect(mapTo(screen, QPoint(0, 0)), size()));
    container_->show();
    container_->raise();
    // An embedded top-level widget is not told its window's size.
    if (page_) {
        page_->resize(size());
        page_->show();
    }
}

} // namespace terrabo
