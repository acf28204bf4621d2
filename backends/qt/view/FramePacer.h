#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace terrabo {

// When the view's frames come, apart from how they reach the screen.
//
// Kind 3 follows presented frames (vsync, or the compositor's frame
// callbacks under Wayland, where update() waits for one), kind 0 a precise
// timer. Neither comes sooner than the interval after the last, as presenting
// does not block everywhere (no vsync under X without a GPU). While the
// window is not shown (Wayland: another app in front, the overview, a locked
// screen) nothing is ticked until it is shown again.
class FramePacer {
  public:
    struct Hooks {
        // Whether the compositor shows the window at all.
        std::function<bool()> shown;
        // One frame; true when it asked the window system for a paint.
        std::function<bool()> tick;
        // After a tick that asked for a paint: true when the frame was
        // presented by hand instead, and the window system will not.
        std::function<bool()> presentedByHand;
        // Frames go on after the window was out of sight for a while.
        std::function<void()> resumed;
    };

    explicit FramePacer(Hooks hooks);

    void start(double interval, int kind);
    void stop();
    bool running() const { return running_; }
    // A frame was presented: kind 3 schedules the next from here.
    void presented();
    // The window is shown again: frames held back go on.
    void resume();

    // After a resize, X11 can go on showing the old picture, black around
    // it, in a window whose new size was already painted once: it is painted
    // whole a few frames more, whether anything changed or not.
    void resized() { settlingPaints_ = kSettlingPaints; }
    bool takeSettlingPaint();

  private:
    void next();
    void schedule();

    Hooks hooks_;
    QTimer timer_;
    QElapsedTimer pace_;
    qint64 due_ = 0; // nanoseconds on pace_ at which the next frame is due
    qint64 interval_ = 0;
    int kind_ = 0;
    bool awaitingSwap_ = false;
    bool running_ = false;
    bool suspended_ = false;
    static constexpr int kSettlingPaints = 15;
    int settlingPaints_ = 0;
};

} // namespace terrabo
