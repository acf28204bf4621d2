#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

namespace terrabo {

// What the keyboard and the wheel ask of the app besides touches.
enum class WindowRequest { ZoomIn, ZoomOut, ToggleAtlas, Quit };

// The top-level window. It holds the phone screen scaled uniformly to fit and
// centred, with black bars where the shapes differ; it also takes the keys
// that no widget inside used. The screen either keeps a fixed size in points
// or follows the window's portrait shape.
class AppWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit AppWindow(QSize screenPoints);
    ~AppWindow() override;

    // Window pixels per point that fit the primary screen with room to
    // spare, in quarter steps and never below one.
    static double comfortableScale(int widthPoints, int heightPoints);

    // The screen a window of this size holds when the screen follows its
    // shape: 320 points wide and as tall as the shape asks, at least 480.
    // While the on-screen keyboard is up the window is short for it only:
    // the screen keeps the whole width and takes the height above the
    // keyboard, down to 240 points.
    static QSize portraitScreen(QSize window, bool keyboardUp = false);

    // Every view of the app lives in here.
    QWidget* screen() const { return screen_; }
    QSize screenPoints() const { return points_; }

    // From now on the screen takes the window's portrait shape (or no longer).
    void setScreenFollowsShape(bool follow);
    bool screenFollowsShape() const { return followShape_; }
    // Told the screen's new size, in points, before the views are laid out again.
    void setScreenHandler(std::function<void(QSize)> handler) {
        screenChanged_ = std::move(handler);
    }

    void setRequestHandler(std::function<void(WindowRequest)> handler) {
        requests_ = std::move(handler);
    }
    void request(WindowRequest what);
    // A wheel turned by angle eighths of a degree anywhere over the screen.
    void wheel(int angle);
    void toggleFullScreen();
    // Ctrl+Q, with or without Shift or the keypad.
    static bool isQuitKey(const QKeyEvent* event);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void fitScreen();

    QSize points_;
    QWidget* screen_;
    bool followShape_ = false;
    bool keyboardUp_ = false;
    std::function<void(QSize)> screenChanged_;
    std::function<void(WindowRequest)> requests_;
    int wheelAngle_ = 0; // eighths of a degree not yet turned into steps
};

} // namespace terrabo
