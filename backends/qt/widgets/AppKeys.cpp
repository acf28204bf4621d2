/*
 * One application-wide filter sees every key press and release before its target does. Ctrl+Q
 * becomes a quit request on the newest live window registered through quitThrough. Other keys that
 * reach a window holding a focused carried widget are sent to that widget as copies. The filter is
 * made once, owned by the application, and found again through a guarded static pointer.
 */
#include "backends/qt/widgets/AppKeys.h"

#include "backends/qt/widgets/AppWindow.h"
#include "backends/qt/widgets/Carrier.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>

namespace terrabo {
namespace {

class KeyFilter final : public QObject {
  public:
    using QObject::QObject;
    QList<QPointer<AppWindow>> windows;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && AppWindow::isQuitKey(key)) {
            // Deleted windows leave null pointers behind, and dropping them makes back() the
            // newest window still open.
            windows.removeAll(nullptr);
            if (!windows.isEmpty()) {
                event->accept();
                windows.back()->request(WindowRequest::Quit);
                return true;
            }
        }
        return forwardCarriedKey(watched, key);
    }

  private:
    // The compositor gives the keys to the app window: they go on to the
    // widget focused in a carrier held there.
    static bool forwardCarriedKey(QObject* watched, QKeyEvent* key) {
        // A key that a carrier is passing back to the app window would otherwise be sent into the
        // carrier again.
        if (carrierPassingKeyBack() || !watched->isWidgetType())
            return false;
        QWidget* target = carriedKeyTarget(static_cast<QWidget*>(watched)->window());
        if (!target)
            return false;
        // The copy goes to the carried widget and the original is consumed, so the window does not
        // also handle it.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       key->count());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }
};

QPointer<KeyFilter>& filter() {
    static QPointer<KeyFilter> one;
    return one;
}

} // namespace

void AppKeys::install() {
    // A second call does nothing while the filter lives, and no filter is made before an
    // application exists.
    if (filter() || !qApp)
        return;
    filter() = new KeyFilter(qApp);
    qApp->installEventFilter(filter());
}

void AppKeys::quitThrough(AppWindow* window) {
    install();
    if (filter())
        filter()->windows.append(window);
}

} // namespace terrabo
