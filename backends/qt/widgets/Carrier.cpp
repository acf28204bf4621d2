#include "backends/qt/widgets/Carrier.h"

#include "backends/qt/widgets/AppKeys.h"
#include "backends/qt/widgets/PointScale.h"
#include "backends/qt/widgets/QtViews.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace terrabo {

namespace {
// A widget's window of its own, embedded over the GL view (see Carrier.h).
// The container stands for the widget in the parent: the widget's frame is
// the container's, its showing and hiding the container's too.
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

} // namespace

void carry(QWidget* parent, QWidget* child) {
    AppKeys::install();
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

QWidget* carriedKeyTarget(const QWidget* window) {
    return Carrier::keyTarget(window);
}

bool carrierPassingKeyBack() {
    return Carrier::passingOn;
}

} // namespace terrabo
