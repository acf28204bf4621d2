/*
 * Checks that every GL entry point in the table was loaded, and turns the GL version and extension
 * strings into the feature flags the renderer reads when it picks shader sources and mipmap paths.
 */
#include "platform/GlApi.h"

#include <cstdio>
#include <cstring>

namespace terrabo {

bool GlApi::complete() const {
#define TERRABO_GL_FILLED(name, type) &&name != nullptr
    // Expands to true followed by one "&& name != nullptr" term per table entry, so a single
    // missing function makes the table incomplete.
    return true TERRABO_GL_ENTRIES(TERRABO_GL_FILLED);
#undef TERRABO_GL_FILLED
}

GlFeatures GlFeatures::of(const char* version, const char* extensions) {
    GlFeatures f;
    int major = 0, minor = 0;
    // Only an "OpenGL ES 3.x" or later string sets esMajor, for example "OpenGL ES 3.2" gives
    // major 3 and minor 2; any other string leaves the default.
    if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && major >= 3)
        f.esMajor = 3;
    // Whole names only: one extension's name can begin another's.
    auto offers = [extensions](const char* name) {
        const std::size_t n = std::strlen(name);
        // After each hit the search restarts n characters further on, so a match inside a longer
        // name is skipped rather than ending the search; null extensions finds nothing.
        for (const char* at = extensions; at && (at = std::strstr(at, name)); at += n)
            if ((at == extensions || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0'))
                return true;
        return false;
    };
    f.npotMipmaps = f.esMajor >= 3 || offers("GL_OES_texture_npot");
    return f;
}

} // namespace terrabo
