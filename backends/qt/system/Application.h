#pragma once

#include <QApplication>
#include <QSet>

namespace terrabo {

// The QApplication, with one mend in its event delivery.
//
// Qt 6.4 under X11: the web page's view (a QQuickWidget inside the page's
// window) hands a drag on to a window, and that window's search for a drop
// target lands on the same view again, which hands it on again, until the
// stack runs out. Dragging a text selection in a page did it every time. A
// drag event that reaches an object still busy with the last one is refused
// there; the first delivery is untouched.
class Application final : public QApplication {
  public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    QSet<QObject*> handingOnDrag_;
};

} // namespace terrabo
