/*
 * Checks how the renderer behaves when shaders or the GL entry table fail, using the fake GL. A
 * compile or link failure must leave the renderer not ready, log one line, draw and upload
 * nothing, and delete every shader and program it made. A table with null entries must never be
 * called through. Every program's source must start with the version line of the context's shading
 * language, and GlFeatures::of must read the ES major version and npot mipmap support from the
 * version and extension strings. The parameterized tests run once per GL version through
 * TERRABO_ON_EACH_GL_VERSION.
 */
#include "RendererFixture.h"

namespace terrabo::test {
namespace {

using ShaderFailure = RendererTest;

TEST_P(ShaderFailure, ABrokenShaderIsLoggedOnceAndNothingIsDrawn) {
    struct Case {
        const char* name;
        GLenum failCompileOf;
        bool failLink;
        const char* logged;
    };
    const Case cases[] = {
        {"vertex stage", GL_VERTEX_SHADER, false, "vertex shader does not compile: syntax error"},
        {"fragment stage", GL_FRAGMENT_SHADER, false,
         "fragment shader does not compile: syntax error"},
        {"link", 0, true, "does not link: link failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case, so the shaders, programs, draws and misuse it records belong
        // to this case alone; the fixture's own fake and renderer stay untouched.
        FakeGl broken(GetParam());
        broken.failCompileOf = c.failCompileOf;
        broken.failLink = c.failLink;
        // The fixture's log sink appends to this list, so it is emptied to hold only what this
        // case's renderer logs.
        log.clear();
        {
            Renderer r(broken.api);
            EXPECT_FALSE(r.ready());
            ASSERT_FALSE(log.empty());
            EXPECT_NE(log.front().find(c.logged), std::string::npos) << log.front();

            // Every call still goes through after the failure, and each must return without
            // drawing or uploading a texture.
            r.beginFrame(640, 960, {320, 480});
            r.clear({0, 0, 0, 1});
            r.drawPicture(Picture{"p", solidImage(4, 4)}, Mat4::identity(), {10, 10}, {}, 255,
                          false, false);
            auto mesh = squareMesh();
            r.begin3D(Mat4::identity(), Mat4::identity(), {});
            r.drawMesh(*mesh, Mat4::identity(), nullptr);
            r.end3D();
            EXPECT_TRUE(broken.draws.empty());
            EXPECT_EQ(broken.textureUploads, 0);
        }
        // One line per broken program, however many frames follow.
        EXPECT_LE(log.size(), 2u);
        // Checked after the inner block has closed, so the renderer's destructor has run; an empty
        // list means everything it created on the failed path was deleted.
        EXPECT_TRUE(broken.shaders.empty()) << "shaders left behind";
        EXPECT_TRUE(broken.programs.empty()) << "programs left behind";
        // The text after << is built only when the expectation fails, so front() is read only from
        // a non-empty list.
        EXPECT_TRUE(broken.misuse.empty()) << broken.misuse.front();
    }
}

TEST_P(ShaderFailure, AnIncompleteTableIsNeverCalled) {
    FakeGl partial(GetParam());
    partial.api.DrawArrays = nullptr;
    partial.api.Clear = nullptr;
    log.clear();
    Renderer r(partial.api); // a null entry reached would crash here or below
    EXPECT_FALSE(r.ready());
    // Exactly one line is logged for the incomplete table.
    EXPECT_EQ(log.size(), 1u);
    r.beginFrame(640, 960, {320, 480});
    r.clear({0, 0, 0, 1});
    r.drawPicture(Picture{"p", solidImage(4, 4)}, Mat4::identity(), {10, 10}, {}, 255, false,
                  false);
    // No program is created when the table lacks entries.
    EXPECT_TRUE(partial.programs.empty());
}

TERRABO_ON_EACH_GL_VERSION(ShaderFailure);

// Every program (pictures, unlit meshes, lit ones for each light count) is
// written in the context's own shading language: a 2.0 driver refuses GLSL
// ES 3.00, and the fake does too.
TEST_P(ShaderFailure, EveryProgramSpeaksTheLanguageOfItsContext) {
    // rfind(version, 0) below is a prefix test, because it can only match at position 0.
    const std::string version = GetParam() >= 3 ? "#version 300 es\n" : "#version 100\n";
    ASSERT_TRUE(renderer->ready());
    auto mesh = squareMesh();
    for (int lights = 0; lights <= 4; ++lights) {
        SceneLighting lighting;
        lighting.lights.resize(static_cast<std::size_t>(lights));
        renderer->begin3D(Mat4::identity(), Mat4::identity(), lighting);
        renderer->drawMesh(*mesh, Mat4::identity(), nullptr);
        renderer->end3D();
    }
    // Five mesh draws, one for each light count from 0 to 4.
    EXPECT_EQ(gl.drawsOf(true), 5);
    // Pictures, unlit, and one lit program per count: two stages each.
    EXPECT_EQ(gl.shaderSources.size(), 2u * (2 + 5));
    for (const std::string& source : gl.shaderSources)
        EXPECT_EQ(source.rfind(version, 0), 0u) << source.substr(0, 40);
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
    EXPECT_TRUE(log.empty()) << log.front();
}

// A 2.0 driver handed the sources a 3.0 one takes: the fake fails the
// compile, as lima or etnaviv would, and nothing is drawn.
TEST(ShaderLanguage, AGlEs2DriverRefusesGlslEs300) {
    setLogToStderr(false);
    FakeGl gl(2);
    gl.api.features.esMajor = 3; // a renderer misled about its context
    Renderer renderer(gl.api);
    EXPECT_FALSE(renderer.ready());
    ASSERT_FALSE(gl.misuse.empty());
    // The fake records this exact wording when it is handed a 3.00 shader on a 2.0 context.
    EXPECT_EQ(gl.misuse.front(), "a GLSL ES 3.00 shader on GL ES 2.0");
    setLogToStderr(true);
}

TEST(GlFeaturesOf, VersionAndExtensionsOfTheContext) {
    struct Case {
        const char* version;
        const char* extensions;
        int esMajor;
        bool npotMipmaps;
    };
    // Each row gives a version string, an extension string, the expected ES major version and the
    // expected npot mipmap support. ES 3 rows expect npot mipmaps whatever the extensions. The
    // fifth row holds names that only resemble GL_OES_texture_npot and expects false, so only that
    // exact name turns support on for ES 2.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "GL_EXT_blend_minmax", 3, true},
        {"OpenGL ES 3.0 V@415.0", "", 3, true},
        {"OpenGL ES 2.0 Mesa 22.3.6", "GL_OES_depth24 GL_OES_texture_npot GL_OES_mapbuffer", 2,
         true},
        {"OpenGL ES 2.0 Mesa 23.2 (lima)", "GL_OES_texture_npot", 2, true},
        {"OpenGL ES 2.0 Mesa", "GL_OES_texture_npot_2D GL_EXT_texture_npot", 2, false},
        {"OpenGL ES 2.0", "", 2, false},
        {nullptr, nullptr, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(none)");
        // The last row passes null for both strings, which must give ES 2 and no npot mipmaps.
        const GlFeatures f = GlFeatures::of(c.version, c.extensions);
        EXPECT_EQ(f.esMajor, c.esMajor);
        EXPECT_EQ(f.npotMipmaps, c.npotMipmaps);
    }
}

} // namespace
} // namespace terrabo::test
