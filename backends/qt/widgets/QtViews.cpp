/*
 * Links platform views to Qt widgets. addChildWidget puts a child's widget above its parent's
 * other children and keeps its frame in points. Under Wayland, every widget except a window
 * container goes through carry; everywhere else it is reparented and made a native window so it
 * can stack over the GL view. widgetOf finds a view's widget by trying each WidgetView
 * specialization in turn. QtWindow sizes its AppWindow from the screen's points and puts subviews
 * onto the scaled screen, and QtRenderView places views over the GL view as siblings of its
 * container, shifted by the container's origin.
 */
#include "backends/qt/widgets/QtViews.h"

#include "backends/qt/widgets/Carrier.h"
#include "platform/Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace terrabo {

Rect toRect(const QRectF& r) {
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
            static_cast<float>(r.height())};
}

QRectF toQRectF(Rect r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

void addChildWidget(QWidget* parent, QWidget* child) {
    if (!parent || !child)
        return;
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (wayland && !child->inherits("QWindowContainer")) {
        carry(parent, child);
        return;
    }
    // Read before setParent and set again afterwards, so the child keeps the same frame in points
    // in its new parent.
    const QRectF frame = pointFrame(child);
    child->setParent(parent);
    // The GL view is a native window: only native windows stack over it.
    // Under Wayland the GL view's container stays plain: made native, it
    // would hold the view inside a sub-surface Qt never commits a picture to.
    if (wayland)
        child->setAttribute(Qt::WA_DontCreateNativeAncestors);
    else
        child->setAttribute(Qt::WA_NativeWindow);
    setPointFrame(child, frame);
    child->show();
    child->raise();
}

// Gives null for a view of any other type; addChildWidget then does nothing with it.
QWidget* widgetOf(View& view) {
    if (auto* v = dynamic_cast<WidgetView<Window>*>(&view))
        return v->widget();
    if (auto* v = dynamic_cast<WidgetView<RenderView>*>(&view))
        return v->widget();
    if (auto* v = dynamic_cast<WidgetView<View>*>(&view))
        return v->widget();
    if (auto* v = dynamic_cast<WidgetView<TextField>*>(&view))
        return v->widget();
    if (auto* v = dynamic_cast<WidgetView<BannerView>*>(&view))
        return v->widget();
    if (auto* v = dynamic_cast<WidgetView<SuggestionList>*>(&view))
        return v->widget();
    if (auto* v = dynamic_cast<WidgetView<WebPanel>*>(&view))
        return v->widget();
    return nullptr;
}

// The screen's size in points is the bounds rounded to whole numbers.
QtWindow::QtWindow(Rect bounds, double initialScale)
    : WidgetView<Window>(new AppWindow(QSize(static_cast<int>(std::lround(bounds.width)),
                                             static_cast<int>(std::lround(bounds.height))))),
      initialScale_(initialScale) {}

Rect QtWindow::frame() const {
    const AppWindow* window = appWindow();
    if (!window)
        return {};
    return {0, 0, static_cast<float>(window->screenPoints().width()),
            static_cast<float>(window->screenPoints().height())};
}

void QtWindow::addSubview(View& child) {
    if (AppWindow* window = appWindow())
        addChildWidget(window->screen(), widgetOf(child));
}

// A phone's display: portrait, and narrow in logical pixels.
static bool phoneDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize room = screen->availableGeometry().size();
    // For example, 412 by 915 available counts as a phone, while 1920 by 1080 does not.
    return room.height() > room.width() && room.width() <= 600;
}

void QtWindow::makeKeyAndVisible() {
    AppWindow* window = appWindow();
    if (window) {
        const QSize points = window->screenPoints();
        // With initialScale 2, a 390 by 844 point screen opens as a 780 by 1688 pixel window.
        window->resize(static_cast<int>(std::lround(points.width() * initialScale_)),
                       static_cast<int>(std::lround(points.height() * initialScale_)));
    }
    // On a phone the app takes the whole display, and its screen that shape,
    // edge to edge: a desktop's title bar has no place there.
    if (window && window->screenFollowsShape() && phoneDisplay()) {
        widget_->setWindowFlag(Qt::FramelessWindowHint);
        widget_->showMaximized();
    } else
        widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void QtRenderView::addSubview(View& child) {
    QWidget* container = widget_;
    QWidget* parent = container ? container->parentWidget() : nullptr;
    QWidget* widget = widgetOf(child);
    if (!widget)
        return;
    // A container with no parent has nowhere to hold siblings yet, so the child is not added.
    if (!parent) {
        logLine("a view cannot go over the GL view before the GL view is on screen");
        return;
    }
    // The child's frame is relative to the GL view, so it is shifted by the container's origin
    // before going onto the shared parent: a child at (10, 20) over a container at (0, 100) lands
    // at (10, 120).
    const QPointF origin = pointFrame(container).topLeft();
    setPointFrame(widget, pointFrame(widget).translated(origin));
    addChildWidget(parent, widget);
}

// The base starts with no widget and takes the GL view's own widget once the view exists.
QtRenderView::QtRenderView(Rect bounds) : WidgetView<RenderView>(nullptr), view_(new GlView) {
    widget_ = view_->widget();
    setFrame(bounds);
}

} // namespace terrabo
