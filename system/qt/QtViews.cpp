/*
 * Converts between the engine's Rect and Qt rectangles, and gives the app window and the GL render
 * view their Qt views. A child is added by finding the widget behind its View through widgetOf,
 * then re-parenting it with addChildWidget. That keeps the child's frame in points and makes it a
 * native window, so it stacks over the GL view. The render view holds no children itself: its
 * subviews go onto its parent, shifted by its own origin.
 */
#include "system/qt/QtViews.h"

#include "platform/Log.h"

#include <cmath>

namespace terrabo {

Rect toRect(const QRectF& r) {
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
            static_cast<float>(r.height())};
}

QRectF toQRectF(Rect r) { return QRectF(r.x, r.y, r.width, r.height); }

void addChildWidget(QWidget* parent, QWidget* child) {
    if (!parent || !child)
        return;
    // The frame is read before re-parenting and set again after, so the child stays where it was
    // in points under its new parent.
    const QRectF frame = pointFrame(child);
    child->setParent(parent);
    // The GL view is a native window: only native windows stack over it.
    child->setAttribute(Qt::WA_NativeWindow);
    setPointFrame(child, frame);
    child->show();
    child->raise();
}

// Tries each WidgetView instantiation in turn. A View of any other kind gives null, which
// addChildWidget ignores.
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

// The window opens at the screen's size in points times the initial scale, rounded: 320 x 480
// points at 1.5 give 480 x 720 pixels.
void QtWindow::makeKeyAndVisible() {
    if (AppWindow* window = appWindow()) {
        const QSize points = window->screenPoints();
        window->resize(static_cast<int>(std::lround(points.width() * initialScale_)),
                       static_cast<int>(std::lround(points.height() * initialScale_)));
    }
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
    if (!parent) {
        logLine("a view cannot go over the GL view before the GL view is on screen");
        return;
    }
    // Subviews give frames relative to the GL view, so its top-left is added: a child at (10, 10)
    // over a GL view at (0, 20) lands at (10, 30) in the parent.
    const QPointF origin = pointFrame(container).topLeft();
    setPointFrame(widget, pointFrame(widget).translated(origin));
    addChildWidget(parent, widget);
}

// The base starts with null because widget_ is only known once view_ exists. It is filled in here
// before setFrame needs it.
QtRenderView::QtRenderView(Rect bounds) : WidgetView<RenderView>(nullptr), view_(new GlView) {
    widget_ = view_->widget();
    setFrame(bounds);
}

} // namespace terrabo
