#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

namespace terrabo {

// What the keyboard and the wheel ask of the app besides touches.
enum class WindowRequest { ZoomIn, ZoomOut, Quit };

// The top-level window. It holds the phone screen (a fixed size in points)
// scaled uniformly to fit and centred, with black bars where the shapes
// differ; it also takes the keys that no widget inside used.
class AppWindow final : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QSize screenPoints);
    ~AppWindow() override;

    // Window pixels per point that fit the primary screen with room to
    // spare, in quarter steps and never below one.
    static double comfortableScale(int widthPoints, int heightPoints);

    // Every view of the app lives in here.
    QWidget* screen() const { return screen_; }
    QSize screenPoints() const { return points_; }

    void setRequestHandler(std::function<void(WindowRequest)> handler) { requests_ = std::move(handler); }
    void request(WindowRequest what);
    // A wheel turned by angle eighths of a degree anywhere over the screen.
    void wheel(int angle);
    void toggleFullScreen();

protected:
    // Ctrl+Q from any widget or window of the app, the web page's included.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitScreen();

    QSize points_;
    QWidget* screen_;
    std::function<void(WindowRequest)> requests_;
    int wheelAngle_ = 0; // eighths of a degree not yet turned into steps
};

} // namespace terrabo
