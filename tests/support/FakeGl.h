#pragma once

#include "platform/GlApi.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace terrabo::test {

// A GL function table that keeps books instead of drawing: which objects are
// alive, what was uploaded, what each draw saw. Calls that real GL would
// reject or that would read past a buffer are written to `misuse`.
// It plays a GL ES 2.0 or a 3.0 driver. As 2.0 it refuses what such a driver
// refuses: GLSL ES 3.00 sources (the compile fails), sized internal formats,
// mipmaps of textures whose sides are not powers of two (unless
// `npotExtension`), 32-bit indices (unless `uintIndexExtension`). 3.0-only
// entry points cannot be asked for at all: the table has none.
// The table's plain function pointers reach the newest live instance through
// a global; an inner one stands in for the outer until it goes.
class FakeGl {
  public:
    explicit FakeGl(int esMajor = 3);
    ~FakeGl();
    FakeGl(const FakeGl&) = delete;
    FakeGl& operator=(const FakeGl&) = delete;

    GlApi api;

    // Knobs.
    GLenum failCompileOf = 0; // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER
    bool failLink = false;
    const int esMajor;
    bool npotExtension = false;      // GL_OES_texture_npot, for a 2.0 driver
    bool uintIndexExtension = false; // GL_OES_element_index_uint, for a 2.0 driver
    // Fills api.features from the fake's version and extension strings, as
    // loading the table from a real context does; again after a knob changed.
    void learnFeatures();

    struct Draw {
        bool indexed = false;
        GLenum mode = 0;
        GLsizei count = 0;
        GLuint program = 0;
        GLuint texture = 0;
        GLuint arrayBuffer = 0;
        GLuint elementBuffer = 0;
        bool depthTest = false;
        bool cullFace = false;
        bool blend = false;
        bool scissorTest = false;
    };
    struct BufferUpload {
        GLenum target = 0;
        GLuint buffer = 0;
        GLsizeiptr bytes = 0;
        GLenum usage = 0;
    };

    // Books.
    std::set<GLuint> textures, buffers, programs, shaders; // alive
    std::vector<Draw> draws;
    std::vector<BufferUpload> bufferUploads;
    struct LevelUpload {
        GLuint texture = 0;
        GLint level = 0;
        GLsizei width = 0, height = 0;
        GLint internalFormat = 0;
    };
    int textureUploads = 0; // level 0 of a texture
    struct SubImage {
        GLuint texture = 0;
        GLint x = 0, y = 0;
        GLsizei width = 0, height = 0;
    };
    std::vector<SubImage> subImages;
    std::vector<LevelUpload> levelUploads;
    int generatedMipmaps = 0;
    std::map<GLuint, std::uintptr_t> attributeOffsets; // by attribute index, last pointed
    std::vector<std::string> misuse;
    struct Box {
        GLint x = 0, y = 0;
        GLsizei width = 0, height = 0;
    } scissor;
    int clears = 0;
    bool scissorOn() const { return enabled_.count(GL_SCISSOR_TEST) > 0; }
    std::vector<std::string> shaderSources; // as given, in order

    int drawsOf(bool indexed) const;

  private:
    friend struct FakeGlCalls;
    FakeGl* outer_;
    GLuint nextId_ = 1;
    std::set<GLenum> enabled_;
    std::map<GLenum, GLuint> boundBuffer_;
    std::map<GLuint, GLsizeiptr> bufferBytes_;
    std::map<GLuint, GLenum> shaderType_;
    std::set<GLuint> refusedShaders_;
    struct TextureState {
        std::map<GLint, std::pair<GLsizei, GLsizei>> levels;
        GLint minFilter = GL_NEAREST_MIPMAP_LINEAR; // GL's own default
        GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    };
    std::map<GLuint, TextureState> textureState_;
    GLuint boundTexture_ = 0;
    GLuint program_ = 0;
};

} // namespace terrabo::test
