/*
 * Sets up an off-screen GL ES context for the rendering tests. It makes a process-wide
 * QGuiApplication, a context with an off-screen surface, and a framebuffer object with depth bound
 * as the render target. On top of these come the loaded GL function table and a Renderer. create
 * reports failure through why instead of aborting. The destructor makes the context current again
 * so the renderer and framebuffer release their GL objects on it.
 */
#include "GlContext.h"

#include "backends/qt/view/QtGlApi.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <cstdlib>

namespace terrabo::test {

struct GlContext::Parts {
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

namespace {

// Made once and never destroyed. create calls it before any GL object, as contexts and surfaces
// need an application object.
QGuiApplication* application() {
    static int argc = 1;
    static char name[] = "gl_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app;
}

} // namespace

std::unique_ptr<GlContext> GlContext::create(int pixelWidth, int pixelHeight, std::string& why) {
    // Without a display Qt would abort instead of failing.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        why = "no display; run under xvfb-run";
        return nullptr;
    }
    application();
    std::unique_ptr<GlContext> gl(new GlContext);
    gl->parts_ = std::make_unique<Parts>();
    Parts& p = *gl->parts_;

    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(3, 0);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(16);
    p.context.setFormat(format);
    // As the app does: 3.0 asked for, 2.0 taken (MESA_GLES_VERSION_OVERRIDE=2.0
    // makes Mesa offer no more, as the drivers of the PinePhone and the Librem 5).
    if (!p.context.create() || !p.context.isOpenGLES()) {
        format.setVersion(2, 0);
        p.context.setFormat(format);
        if (!p.context.create() || !p.context.isOpenGLES()) {
            why = "no OpenGL ES context";
            return nullptr;
        }
    }
    // The surface takes the format the context actually got, not the one asked for.
    p.surface.setFormat(p.context.format());
    p.surface.create();
    if (!p.context.makeCurrent(&p.surface)) {
        why = "the context cannot be made current";
        return nullptr;
    }

    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::Depth);
    // Sized in device pixels. Binding it sends every draw into it rather than into the surface.
    p.fbo = std::make_unique<QOpenGLFramebufferObject>(pixelWidth, pixelHeight, fboFormat);
    if (!p.fbo->isValid() || !p.fbo->bind()) {
        why = "no framebuffer object";
        return nullptr;
    }
    if (!loadGlApi(gl->api_)) {
        why = "the GL function table is incomplete";
        return nullptr;
    }
    // On 2.0 the renderer is told GL_OES_texture_npot is missing, as the
    // strictest driver has it, so the pictures it then draws without
    // mipmaps are checked too.
    if (gl->api_.features.esMajor < 3)
        gl->api_.features.npotMipmaps = false;
    gl->renderer_ = std::make_unique<Renderer>(gl->api_);
    return gl;
}

// Order matters: the renderer and framebuffer are released while the context is current, and only
// then is the context let go.
GlContext::~GlContext() {
    if (!parts_)
        return;
    parts_->context.makeCurrent(&parts_->surface);
    renderer_.reset();
    parts_->fbo.reset();
    parts_->context.doneCurrent();
}

QImage GlContext::frame() {
    return parts_->fbo->toImage().convertToFormat(QImage::Format_RGBA8888);
}

// glGetError hands back one pending flag per call until GL_NO_ERROR, so it is called in a loop.
// Each flag is written as four hex digits and a space, which also drains the queue for the next
// call.
std::string GlContext::errors() {
    std::string out;
    QOpenGLFunctions* f = parts_->context.functions();
    for (GLenum e = f->glGetError(); e != GL_NO_ERROR; e = f->glGetError())
        out += QString::asprintf("0x%04x ", e).toStdString();
    return out;
}

} // namespace terrabo::test
