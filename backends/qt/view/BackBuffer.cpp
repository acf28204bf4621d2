/*
 * Asks the window system, through EGL or GLX functions resolved at run time, how old the back
 * buffer's content is and whether a region of it can be copied to the window. attach inspects one
 * context and keeps only the function pointers that are usable. age, presentRegion and the
 * capability checks then depend only on which pointers are set. An EGL context never gets region
 * presenting.
 */
#include "backends/qt/view/BackBuffer.h"

#include <QGuiApplication>
#include <QOpenGLContext>

#include <cstring>

namespace terrabo {
namespace {

// From the EGL and GLX extension registries; their headers would bring a
// second GL header next to Qt's.
constexpr int kEglDraw = 0x3059;
constexpr int kEglBufferAge = 0x313D;
constexpr int kEglExtensions = 0x3055;
constexpr int kGlxBackBufferAge = 0x20F4;

// Matches whole names in a space-separated list: "EGL_EXT_buffer_age" inside
// "EGL_EXT_buffer_age_x" is rejected because the next character is neither a space nor the end.
// The search then goes on from the following character.
bool listed(const char* extensions, const char* name) {
    if (!extensions)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

template <class F> F resolve(QOpenGLContext* context, const char* name) {
    // Null when the context cannot resolve the name, and every caller checks for that.
    return reinterpret_cast<F>(context->getProcAddress(name));
}

} // namespace

void BackBuffer::attach(QOpenGLContext* context) {
    // Clears every pointer first, so an attach that finds nothing leaves no state from an earlier
    // context.
    detach();
    if (!context)
        return;
#if QT_CONFIG(egl)
    if (auto* egl = context->nativeInterface<QNativeInterface::QEGLContext>()) {
        using QueryString = const char* (*)(void*, int);
        const auto queryString = resolve<QueryString>(context, "eglQueryString");
        if (queryString &&
            listed(queryString(egl->display(), kEglExtensions), "EGL_EXT_buffer_age")) {
            eglDisplay_ = egl->display();
            eglQuerySurface_ = resolve<QuerySurface>(context, "eglQuerySurface");
            eglCurrentSurface_ = resolve<CurrentSurface>(context, "eglGetCurrentSurface");
        }
        // An EGL context stops here even without buffer age, so the GLX path is never tried for
        // it.
        return;
    }
#endif
#if QT_CONFIG(xcb_glx_plugin)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (context->nativeInterface<QNativeInterface::QGLXContext>() && x11) {
        using QueryExtensions = const char* (*)(void*, int);
        const auto queryExtensions = resolve<QueryExtensions>(context, "glXQueryExtensionsString");
        const char* extensions = queryExtensions ? queryExtensions(x11->display(), 0) : nullptr;
        // The display and the current-drawable function are kept even without either extension;
        // only age and copying depend on them.
        x11Display_ = x11->display();
        glxCurrentDrawable_ = resolve<CurrentDrawable>(context, "glXGetCurrentDrawable");
        if (listed(extensions, "GLX_EXT_buffer_age"))
            glxQueryDrawable_ = resolve<QueryDrawable>(context, "glXQueryDrawable");
        // presentRegion calls glxCurrentDrawable_ without checking it, so copying is enabled only
        // once that function resolved.
        if (listed(extensions, "GLX_MESA_copy_sub_buffer") && glxCurrentDrawable_)
            copySubBuffer_ = resolve<CopySubBuffer>(context, "glXCopySubBufferMESA");
    }
#endif
}

int BackBuffer::age() const {
    int age = 0;
    if (eglQuerySurface_ && eglCurrentSurface_) {
        // A failed EGL query counts as unknown age, not as the value it left behind.
        if (!eglQuerySurface_(eglDisplay_, eglCurrentSurface_(kEglDraw), kEglBufferAge, &age))
            age = 0;
    } else if (glxQueryDrawable_ && glxCurrentDrawable_) {
        unsigned value = 0;
        glxQueryDrawable_(x11Display_, glxCurrentDrawable_(), kGlxBackBufferAge, &value);
        age = static_cast<int>(value);
    }
    // Zero and negative results both mean unknown; for example, a GLX value above INT_MAX turns
    // negative in the cast and gives 0.
    return age > 0 ? age : 0;
}

void BackBuffer::presentRegion(int x, int y, int width, int height) const {
    // Empty or negative sizes, or no copy extension, present nothing.
    if (copySubBuffer_ && width > 0 && height > 0)
        copySubBuffer_(x11Display_, glxCurrentDrawable_(), x, y, width, height);
}

} // namespace terrabo
