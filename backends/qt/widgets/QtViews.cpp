#include "backends/qt/widgets/QtViews.h"

#include "platform/Log.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace terrabo {

Rect toRect(const QRectF& r) {
    return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
            static_cast<float>(r.height())};
}

QRectF toQRectF(Rect r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

namespace {
// Under Wayland Qt stacks the sub-surface of a native child widget under
// the GL view's, where it is never seen, but a window embedded in a
// container over it: a widget over the GL view lives there in a window of
// its own, which fills the container's place. The container stands for the
// widget in the parent: the widget's frame is the container's, its showing
// and hiding the container's too.
class Carrier final : public QWidget {
  public:
    // A top-level widget: a child of the parent, even one with a window of
    // its own, would make the parent a native widget, and the GL view with it.
    Carrier(QWidget* parent, QWidget* child) : QWidget(nullptr, Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        child->setParent(this);
        winId();
        container_ = QWidget::createWindowContainer(windowHandle(), parent);
        container_->setFocusPolicy(Qt::NoFocus);
        container_->setProperty(kHostedWidgetProperty, QVariant::fromValue<QObject*>(this));
        child->setProperty(kPlacedByProperty, QVariant::fromValue<QObject*>(container_.data()));
        container_->setProperty(kStandsForProperty, QVariant::fromValue<QObject*>(child));
        child->installEventFilter(this);
        all().append(this);
    }
    ~Carrier() override {
        all().removeAll(this);
        // The container would take this widget's window with it: the window
        // goes first, the widget's own way.
        destroy();
        delete container_.data();
    }

    QWidget* container() const { return container_; }

    // A window's keys go to the widget that took the focus in a carrier
    // held in that window: the window system gives them to the window only.
    // Other windows (the web page's) keep theirs.
    static QWidget* keyTarget(const QWidget* window) {
        for (Carrier* carrier : all()) {
            QWidget* focus = carrier->focusWidget();
            if (!carrier->container_ || carrier->container_->window() != window)
                continue;
            if (focus && focus->isVisible() && focus->isEnabled())
                return focus;
        }
        return nullptr;
    }
    static bool passingOn;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->parent() == this && container_) {
            if (event->type() == QEvent::ShowToParent) {
                container_->show();
                show();
                container_->raise();
            } else if (event->type() == QEvent::HideToParent) {
                container_->hide();
            }
        }
        return false;
    }

    void childEvent(QChildEvent* event) override {
        // The widget left for another parent: this carrier is done.
        if (event->removed() && event->child()->isWidgetType()) {
            event->child()->removeEventFilter(this);
            event->child()->setProperty(kPlacedByProperty, QVariant());
            if (container_) {
                container_->setProperty(kStandsForProperty, QVariant());
                container_->hide();
            }
            deleteLater();
        }
        QWidget::childEvent(event);
    }

    // Keys the widget left unused go on to the app window, as they would
    // from a child widget.
    void keyPressEvent(QKeyEvent* event) override { passOn(event); }
    void keyReleaseEvent(QKeyEvent* event) override { passOn(event); }

  private:
    void passOn(QKeyEvent* event) {
        QWidget* next = container_ ? container_->parentWidget() : nullptr;
        if (!next) {
            event->ignore();
            return;
        }
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                       event->isAutoRepeat(), event->count());
        passingOn = true;
        QCoreApplication::sendEvent(next, &copy);
        passingOn = false;
        event->setAccepted(copy.isAccepted());
    }

    static QList<Carrier*>& all() {
        static QList<Carrier*> carriers;
        return carriers;
    }

    QPointer<QWidget> container_;
};

bool Carrier::passingOn = false;

// Hands the app window's keys to the widget focused in a carrier.
class CarriedKeys final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            Carrier::passingOn || !watched->isWidgetType())
            return false;
        QWidget* target = Carrier::keyTarget(static_cast<QWidget*>(watched)->window());
        if (!target)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       key->count());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }
};

void carry(QWidget* parent, QWidget* child) {
    static QPointer<CarriedKeys> keys;
    if (!keys && qApp) {
        keys = new CarriedKeys(qApp);
        qApp->installEventFilter(keys);
    }
    auto* stand = qobject_cast<QWidget*>(child->property(kPlacedByProperty).value<QObject*>());
    auto* carrier = dynamic_cast<Carrier*>(child->parentWidget());
    if (!carrier || !stand || stand->parentWidget() != parent) {
        const QRectF frame = pointFrame(child);
        child->setParent(nullptr);
        carrier = new Carrier(parent, child);
        setPointFrame(child, frame);
    }
    child->show();
    carrier->container()->show();
    carrier->show();
    carrier->container()->raise();
}
} // namespace

void addChildWidget(QWidget* parent, QWidget* child) {
    if (!parent || !child)
        return;
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (wayland && !child->inherits("QWindowContainer")) {
        carry(parent, child);
        return;
    }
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

// A phone's display: portrait, and narrow in logical pixels.
static bool phoneDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize room = screen->availableGeometry().size();
    return room.height() > room.width() && room.width() <= 600;
}

void QtWindow::makeKeyAndVisible() {
    AppWindow* window = appWindow();
    if (window) {
        const QSize points = window->screenPoints();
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
    if (!parent) {
        logLine("a view cannot go over the GL view before the GL view is on screen");
        return;
    }
    const QPointF origin = pointFrame(container).topLeft();
    setPointFrame(widget, pointFrame(widget).translated(origin));
    addChildWidget(parent, widget);
}

QtRenderView::QtRenderView(Rect bounds) : WidgetView<RenderView>(nullptr), view_(new GlView) {
    widget_ = view_->widget();
    setFrame(bounds);
}

} // namespace terrabo
