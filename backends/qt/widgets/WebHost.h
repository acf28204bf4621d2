#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace terrabo {

// Holds a place for a widget that lives in a window of its own: the web
// page. The web engine composes its pages with GL; inside the app window it
// would make the window compose every widget with GL at every frame of the
// globe. Its window is embedded as the GL view's is, in a container kept over
// this placeholder. The container is a child of the screen, the widget that
// holds the other native windows: only there does it stack above them.
class WebHost final : public QWidget {
    Q_OBJECT
  public:
    // page: a top-level widget, not yet shown; the host owns it.
    WebHost(QWidget* page, QWidget* parent);
    ~WebHost() override;

  protected:
    bool event(QEvent* e) override;

  private:
    void place();

    QPointer<QWidget> page_;
    QPointer<QWindow> pageWindow_;
    QPointer<QWidget> container_;
};

} // namespace terrabo
