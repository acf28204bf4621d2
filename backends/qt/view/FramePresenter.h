#pragma once

#include "backends/qt/view/BackBuffer.h"

#include <memory>

class QOpenGLContext;

namespace terrabo {

// How a frame drawn into the view's back buffer reaches the screen, and what
// the next frame finds in that buffer. One way per context, chosen when the
// context is made:
// - RegionCopy (X11, GLX_MESA_copy_sub_buffer): live frames are drawn outside
//   Qt's paint and only the region that changed is copied to the window; the
//   back buffer is never swapped away, so the next frame finds the last one;
// - AgedSwap (EGL or GLX buffer age, as under Wayland): Qt paints and swaps,
//   and the renderer makes up the frames since the buffer's last one;
// - WholeSwap: Qt paints and swaps, and every frame is drawn whole.
// A frame drawn without a swap (a region copied out, a scripted frame) stays
// in the back buffer for the next one, whichever the way.
class FramePresenter {
  public:
    // Looks at the context (current) once; says with --verbose which way it took.
    static std::unique_ptr<FramePresenter> choose(QOpenGLContext* context);
    virtual ~FramePresenter() = default;

    virtual const char* way() const = 0;
    // Whether a frame may be drawn outside Qt's paint and shown a region at a time.
    virtual bool showsRegions() const { return false; }
    // Pixels, origin bottom left; with the context current.
    virtual void showRegion(int, int, int, int) const {}

    // How many frames old the content of the buffer about to be drawn is
    // (1: the last frame drawn), 0 when unknown; with the context current.
    int bufferAge() const { return drawnWithoutSwap_ ? 1 : windowBufferAge(); }
    // A frame was drawn outside Qt's paint: the back buffer holds it until the next swap.
    void drawnWithoutSwap() { drawnWithoutSwap_ = true; }
    // A swap or a resize: the buffer is the window system's again.
    void bufferReplaced() { drawnWithoutSwap_ = false; }

  protected:
    explicit FramePresenter(const BackBuffer& buffer) : buffer_(buffer) {}
    virtual int windowBufferAge() const { return buffer_.age(); }

    BackBuffer buffer_;

  private:
    bool drawnWithoutSwap_ = false;
};

} // namespace terrabo
