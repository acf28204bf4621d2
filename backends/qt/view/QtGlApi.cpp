#include "backends/qt/view/QtGlApi.h"

#include <QOpenGLContext>

namespace terrabo {

// Qt's EGL and GLX contexts both resolve core entry points, not only extensions.
#define TERRABO_GL_RESOLVE(name, type)                                                             \
    api.name = reinterpret_cast<type>(context->getProcAddress("gl" #name));

bool loadGlApi(GlApi& api) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    TERRABO_GL_ENTRIES(TERRABO_GL_RESOLVE)
    if (!api.complete())
        return false;
    // The context Qt made, which may be 2.0 where 3.0 was asked for.
    auto text = [&api](GLenum name) { return reinterpret_cast<const char*>(api.GetString(name)); };
    api.features = GlFeatures::of(text(GL_VERSION), text(GL_EXTENSIONS));
    return true;
}

#undef TERRABO_GL_RESOLVE

} // namespace terrabo
