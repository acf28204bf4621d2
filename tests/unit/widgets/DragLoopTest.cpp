#include "../ui/QtApp.h"

#include <QDragMoveEvent>
#include <QMimeData>

#include <gtest/gtest.h>

namespace terrabo {
namespace {

// Hands every drag it gets on to a target, as the web page's view hands one
// to a window and the window to the view again: the loop Qt 6.4 made.
class HandsDragsOn final : public QObject {
  public:
    QObject* target = nullptr;
    int received = 0;

  protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::DragMove)
            return QObject::event(e);
        ++received;
        return QCoreApplication::sendEvent(target, e);
    }
};

TEST(DragLoop, ADragThatComesBackToItsSenderIsRefusedThere) {
    test::qtApp();
    QMimeData data;
    HandsDragsOn view, window;
    view.target = &window;
    window.target = &view;
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.received, 1);
    EXPECT_EQ(window.received, 1);
    EXPECT_FALSE(move.isAccepted());

    // The next drag goes through as the first did.
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(window.received, 2);
    EXPECT_EQ(view.received, 2);
}

} // namespace
} // namespace terrabo
