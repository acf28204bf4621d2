#pragma once

class QOpenGLContext;

namespace terrabo {

// What the window system keeps of the view's back buffer from one frame to
// the next, so that a frame may redraw only what changed. Every call needs
// the view's context current.
class BackBuffer {
  public:
    // Looks at the context once: what it can say and do.
    void attach(QOpenGLContext* context);
    void detach() { *this = {}; }

    // How many frames old the content of the buffer about to be drawn is
    // (EGL or GLX buffer age); 0 when nobody can tell.
    int age() const;

    // Presenting by copying a region of the back buffer to the window
    // (GLX_MESA_copy_sub_buffer): the back buffer stays as it was drawn, so
    // the next frame finds exactly the last one there.
    bool canPresentRegion() const { return copySubBuffer_ != nullptr; }
    bool knowsAge() const { return eglQuerySurface_ || glxQueryDrawable_; }
    // Pixels, origin bottom left.
    void presentRegion(int x, int y, int width, int height) const;

  private:
    using QuerySurface = unsigned (*)(void* display, void* surface, int attribute, int* value);
    using CurrentSurface = void* (*)(int which);
    using QueryDrawable = void (*)(void* display, unsigned long drawable, int attribute,
                                   unsigned* value);
    using CurrentDrawable = unsigned long (*)();
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width,
                                   int height);

    void* eglDisplay_ = nullptr;
    QuerySurface eglQuerySurface_ = nullptr;
    CurrentSurface eglCurrentSurface_ = nullptr;
    void* x11Display_ = nullptr;
    QueryDrawable glxQueryDrawable_ = nullptr;
    CurrentDrawable glxCurrentDrawable_ = nullptr;
    CopySubBuffer copySubBuffer_ = nullptr;
};

} // namespace terrabo
