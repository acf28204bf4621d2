#pragma once

#include "backends/qt/view/GlView.h"
#include "backends/qt/widgets/AppWindow.h"
#include "backends/qt/widgets/PointScale.h"
#include "platform/Banner.h"
#include "platform/Platform.h"
#include "platform/WebPanel.h"

#include <QPointer>
#include <QWidget>

namespace terrabo {

// On a window container: the top-level widget it embeds, which a grab of
// the app window does not reach by itself.
inline constexpr const char* kHostedWidgetProperty = "terraboHostedWidget";

Rect toRect(const QRectF& r);
QRectF toQRectF(Rect r);

// A platform view backed by a widget. The widget belongs to its Qt parent once
// added; a view taken out of its parent is hidden and owned by this object again.
template <class Base> class WidgetView : public Base {
  public:
    explicit WidgetView(QWidget* widget) : widget_(widget) {}
    ~WidgetView() override {
        if (widget_ && !widget_->parentWidget())
            delete widget_.data();
    }
    QWidget* widget() const { return widget_; }

    Rect frame() const override { return widget_ ? toRect(pointFrame(widget_)) : Rect{}; }
    void setFrame(Rect frame) override { setPointFrame(widget_, toQRectF(frame)); }
    void addSubview(View& child) override;
    void removeFromSuperview() override {
        if (!widget_ || !widget_->parentWidget())
            return;
        widget_->hide();
        widget_->setParent(nullptr);
    }
    bool hasSuperview() const override { return widget_ && widget_->parentWidget(); }

  protected:
    QPointer<QWidget> widget_;
};

QWidget* widgetOf(View& view);

// Puts a widget on top of a parent's other children, at its frame in points.
void addChildWidget(QWidget* parent, QWidget* child);

template <class Base> void WidgetView<Base>::addSubview(View& child) {
    addChildWidget(widget_, widgetOf(child));
}

class QtWindow final : public WidgetView<Window> {
  public:
    // initialScale: window pixels per point at first showing.
    QtWindow(Rect bounds, double initialScale);
    void makeKeyAndVisible() override;
    // Subviews go onto the scaled screen, not the window's black bars.
    void addSubview(View& child) override;
    AppWindow* appWindow() const { return static_cast<AppWindow*>(widget_.data()); }
    // The window's own frame is the screen's, in points.
    Rect frame() const override;
    void setFrame(Rect) override {}

  private:
    double initialScale_;
};

class QtRenderView final : public WidgetView<RenderView> {
  public:
    explicit QtRenderView(Rect bounds);
    GlView* glView() const { return view_; }
    bool valid() const override { return widget_ != nullptr; }
    // Views over the GL view are its container's siblings, stacked above it:
    // a container holds its window and nothing else.
    void addSubview(View& child) override;

  private:
    QPointer<GlView> view_;
};

// Any other widget as a view (text field, panel, banner).
class QtPlainView final : public WidgetView<View> {
  public:
    using WidgetView<View>::WidgetView;
};

} // namespace terrabo
