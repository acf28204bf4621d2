/*
 * Stands in for a GL ES driver in tests: fill sets every entry of a GlApi table to a captureless
 * lambda, and each lambda reaches the newest live FakeGl through the file-level pointer `current`.
 * The lambdas keep books on that fake (ids alive, binds, uploads, texture levels and parameters),
 * and each call real GL would reject is appended to `misuse` as a sentence. Every draw runs
 * through record, which first checks the bound texture with checkComplete and then snapshots the
 * binds and enabled capabilities. The constructor installs the fake before it fills the table and
 * reads its own version and extension strings, so a fake must be alive before any entry is called.
 */
#include "FakeGl.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace terrabo::test {
namespace {
// Newest live fake; each constructor saves the previous value in outer_ and the destructor puts it
// back, so fakes nest like a stack.
FakeGl* current = nullptr;

// Clearing the lowest set bit leaves zero only for a single bit: 8 & 7 == 0 is true, 6 & 5 == 4 is
// false; zero and negative sides are never powers of two.
bool powerOfTwo(GLsizei side) {
    return side > 0 && (side & (side - 1)) == 0;
}
} // namespace

// The table's entries, as captureless lambdas reaching the one live fake.
struct FakeGlCalls {
    // Dereferences `current` with no check, so every table entry needs a live fake.
    static FakeGl& gl() { return *current; }

    static void complain(std::string what) { gl().misuse.push_back(std::move(what)); }

    static bool es2() { return gl().esMajor < 3; }
    // A 3.0 driver always allows mipmaps of any size; a 2.0 one only when the npot extension knob
    // is set.
    static bool npotMipmaps() { return !es2() || gl().npotExtension; }

    // Lambdas without captures convert to the table's plain function pointers, which is why state
    // reaches them only through `current`; entries that ignore their arguments do nothing at all.
    static void fill(GlApi& api) {
        api.ActiveTexture = [](GLenum) {};
        api.AttachShader = [](GLuint program, GLuint shader) {
            if (!gl().programs.count(program) || !gl().shaders.count(shader))
                complain("attach of an unknown program or shader");
        };
        api.BindAttribLocation = [](GLuint program, GLuint, const GLchar* name) {
            if (!gl().programs.count(program))
                complain("attribute location of an unknown program");
            if (!name)
                complain("attribute location without a name");
        };
        // Id 0 unbinds without complaint; the bind is stored per target even after a complaint, so
        // later calls see the deleted id.
        api.BindBuffer = [](GLenum target, GLuint buffer) {
            if (buffer && !gl().buffers.count(buffer))
                complain("bind of a deleted buffer");
            gl().boundBuffer_[target] = buffer;
        };
        api.BindTexture = [](GLenum, GLuint texture) {
            if (texture && !gl().textures.count(texture))
                complain("bind of a deleted texture");
            gl().boundTexture_ = texture;
        };
        api.BlendFunc = [](GLenum, GLenum) {};
        // With no buffer bound the size is still booked, under id 0, and the upload is still
        // listed.
        api.BufferData = [](GLenum target, GLsizeiptr bytes, const void* data, GLenum usage) {
            const GLuint buffer = gl().boundBuffer_[target];
            if (!buffer)
                complain("buffer data with no buffer bound");
            if (bytes > 0 && !data)
                complain("buffer data from nowhere");
            gl().bufferBytes_[buffer] = bytes;
            gl().bufferUploads.push_back({target, buffer, bytes, usage});
        };
        api.Clear = [](GLbitfield) { ++gl().clears; };
        api.ClearColor = [](GLfloat, GLfloat, GLfloat, GLfloat) {};
        api.CompileShader = [](GLuint) {};
        // Programs, shaders, buffers and textures all draw ids from one counter starting at 1, so
        // no id repeats across kinds or after a delete.
        api.CreateProgram = []() -> GLuint {
            const GLuint id = gl().nextId_++;
            gl().programs.insert(id);
            return id;
        };
        api.CreateShader = [](GLenum type) -> GLuint {
            const GLuint id = gl().nextId_++;
            gl().shaders.insert(id);
            gl().shaderType_[id] = type;
            return id;
        };
        api.CullFace = [](GLenum) {};
        // Zero ids are skipped as GL skips them; an id listed twice in one call complains the
        // second time, because the first erase already removed it.
        api.DeleteBuffers = [](GLsizei n, const GLuint* ids) {
            for (GLsizei i = 0; i < n; ++i)
                if (ids[i] && !gl().buffers.erase(ids[i]))
                    complain("delete of an unknown buffer");
        };
        api.DeleteProgram = [](GLuint id) {
            if (id && !gl().programs.erase(id))
                complain("delete of an unknown program");
        };
        api.DeleteShader = [](GLuint id) {
            if (id && !gl().shaders.erase(id))
                complain("delete of an unknown shader");
        };
        api.DeleteTextures = [](GLsizei n, const GLuint* ids) {
            for (GLsizei i = 0; i < n; ++i)
                if (ids[i] && !gl().textures.erase(ids[i]))
                    complain("delete of an unknown texture");
        };
        api.DepthFunc = [](GLenum) {};
        api.DepthMask = [](GLboolean) {};
        api.Disable = [](GLenum cap) { gl().enabled_.erase(cap); };
        api.DisableVertexAttribArray = [](GLuint) {};
        api.DrawArrays = [](GLenum mode, GLint, GLsizei count) { record(false, mode, count); };
        // The bytes read end at offset plus count times the index size: offset 12 with 6
        // GL_UNSIGNED_SHORT indices ends at 24, so the bound buffer needs at least 24 bytes. An
        // unknown type still counts as 2 bytes, and a buffer never given data counts as 0 bytes.
        api.DrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* offset) {
            const GLuint buffer = gl().boundBuffer_[GL_ELEMENT_ARRAY_BUFFER];
            std::size_t indexBytes = 2;
            if (type == GL_UNSIGNED_INT) {
                indexBytes = 4;
                if (es2() && !gl().uintIndexExtension)
                    complain("32-bit indices on GL ES 2.0 without GL_OES_element_index_uint");
            } else if (type == GL_UNSIGNED_BYTE) {
                indexBytes = 1;
            } else if (type != GL_UNSIGNED_SHORT) {
                complain("indices of no index type");
            }
            if (!buffer) {
                complain("indices from client memory");
            } else {
                const auto end =
                    reinterpret_cast<std::uintptr_t>(offset) + std::size_t(count) * indexBytes;
                if (end > std::size_t(gl().bufferBytes_[buffer]))
                    complain("indices past the end of their buffer");
            }
            record(true, mode, count);
        };
        api.Enable = [](GLenum cap) { gl().enabled_.insert(cap); };
        api.EnableVertexAttribArray = [](GLuint) {};
        api.FrontFace = [](GLenum) {};
        api.GenBuffers = [](GLsizei n, GLuint* ids) {
            for (GLsizei i = 0; i < n; ++i)
                gl().buffers.insert(ids[i] = gl().nextId_++);
        };
        api.GenerateMipmap = [](GLenum) {
            if (!gl().boundTexture_)
                complain("mipmaps with no texture bound");
            ++gl().generatedMipmaps;
        };
        api.GenTextures = [](GLsizei n, GLuint* ids) {
            for (GLsizei i = 0; i < n; ++i)
                gl().textures.insert(ids[i] = gl().nextId_++);
        };
        api.GetProgramInfoLog = [](GLuint, GLsizei size, GLsizei*, GLchar* log) {
            copyInfo("link failed", size, log);
        };
        // Every query, whatever its name, answers with the link status the failLink knob sets.
        api.GetProgramiv = [](GLuint, GLenum, GLint* value) {
            *value = gl().failLink ? GL_FALSE : GL_TRUE;
        };
        api.GetShaderInfoLog = [](GLuint, GLsizei size, GLsizei*, GLchar* log) {
            copyInfo("syntax error", size, log);
        };
        // A compile fails when the shader's type matches the knob or when ShaderSource refused its
        // text; an id never created maps to type 0, which never matches a nonzero knob.
        api.GetShaderiv = [](GLuint shader, GLenum, GLint* value) {
            const GLenum failing = gl().failCompileOf;
            const bool fails = (failing && gl().shaderType_[shader] == failing) ||
                               gl().refusedShaders_.count(shader);
            *value = fails ? GL_FALSE : GL_TRUE;
        };
        // One string per name keeps one name's pointer unaffected by a call for another; the map
        // is shared by all fakes and rewritten on each call.
        api.GetString = [](GLenum name) -> const GLubyte* {
            // Each name's text stays put, as a driver's does.
            static std::map<GLenum, std::string> texts;
            std::string& text = texts[name];
            if (name == GL_VERSION) {
                text = es2() ? "OpenGL ES 2.0 Fake" : "OpenGL ES 3.0 Fake";
            } else if (name == GL_EXTENSIONS) {
                text = "GL_OES_rgb8_rgba8";
                if (gl().npotExtension)
                    text += " GL_OES_texture_npot";
                if (gl().uintIndexExtension)
                    text += " GL_OES_element_index_uint";
            } else {
                text = "Fake";
            }
            return reinterpret_cast<const GLubyte*>(text.c_str());
        };
        // Every name gets location 0, so tests cannot tell uniforms apart by location.
        api.GetUniformLocation = [](GLuint program, const GLchar*) -> GLint {
            if (!gl().programs.count(program))
                complain("uniform of an unknown program");
            return 0;
        };
        api.LinkProgram = [](GLuint) {};
        api.PixelStorei = [](GLenum, GLint) {};
        api.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
            if (w < 0 || h < 0)
                complain("a scissor of negative size");
            gl().scissor = {x, y, w, h};
        };
        // As in GL, a null lengths array or a negative length means that string ends at its NUL.
        api.ShaderSource = [](GLuint shader, GLsizei count, const GLchar* const* strings,
                              const GLint* lengths) {
            std::string source;
            for (GLsizei i = 0; i < count; ++i)
                source.append(strings[i], lengths && lengths[i] >= 0 ? std::size_t(lengths[i])
                                                                     : std::strlen(strings[i]));
            // A 2.0 driver knows GLSL ES 1.00 only and fails the compile.
            if (es2() && source.find("#version 300 es") != std::string::npos) {
                complain("a GLSL ES 3.00 shader on GL ES 2.0");
                // GetShaderiv reads this set, so the compile status of this shader reports
                // failure.
                gl().refusedShaders_.insert(shader);
            }
            gl().shaderSources.push_back(std::move(source));
        };
        // Each level keeps only its latest size; the size check for mipmap levels reads level 0 as
        // it stands, and is skipped while level 0 has never been given pixels.
        api.TexImage2D = [](GLenum, GLint level, GLint internalFormat, GLsizei width,
                            GLsizei height, GLint, GLenum format, GLenum, const void*) {
            const GLuint texture = gl().boundTexture_;
            if (!texture)
                complain("pixels with no texture bound");
            // GL ES 2.0 takes no sized internal format such as GL_RGBA8.
            if (es2() && internalFormat != GLint(format))
                complain("an internal format other than the format on GL ES 2.0");
            auto& levels = gl().textureState_[texture].levels;
            if (level > 0 && !npotMipmaps() && levels.count(0) &&
                !(powerOfTwo(levels[0].first) && powerOfTwo(levels[0].second)))
                complain("a mipmap level of a texture whose sides are not powers of two");
            levels[level] = {width, height};
            if (level == 0)
                ++gl().textureUploads;
            gl().levelUploads.push_back({texture, level, width, height, internalFormat});
        };
        // Bounds come from the level's stored size: a 64x32 level with x 60 and width 8 reaches 68
        // > 64 and complains. The sub-image is listed even after a complaint.
        api.TexSubImage2D = [](GLenum, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                               GLenum, GLenum, const void* pixels) {
            const GLuint texture = gl().boundTexture_;
            auto& levels = gl().textureState_[texture].levels;
            if (!texture || !levels.count(level))
                complain("pixels into a texture level that was never made");
            else if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > levels[level].first ||
                     y + height > levels[level].second)
                complain("pixels outside the texture");
            if (!pixels)
                complain("a sub-image with no pixels");
            gl().subImages.push_back({texture, x, y, width, height});
        };
        // Names other than the three kept are ignored; with no texture bound the values land on
        // the books of id 0, which checkComplete skips.
        api.TexParameteri = [](GLenum, GLenum name, GLint value) {
            auto& t = gl().textureState_[gl().boundTexture_];
            if (name == GL_TEXTURE_MIN_FILTER)
                t.minFilter = value;
            else if (name == GL_TEXTURE_WRAP_S)
                t.wrapS = value;
            else if (name == GL_TEXTURE_WRAP_T)
                t.wrapT = value;
        };
        api.Uniform1f = [](GLint, GLfloat) {};
        api.Uniform1i = [](GLint, GLint) {};
        api.Uniform2f = [](GLint, GLfloat, GLfloat) {};
        api.Uniform4fv = [](GLint, GLsizei, const GLfloat*) {};
        api.UniformMatrix3fv = [](GLint, GLsizei, GLboolean, const GLfloat*) {};
        api.UniformMatrix4fv = [](GLint, GLsizei, GLboolean, const GLfloat*) {};
        api.UseProgram = [](GLuint program) {
            if (program && !gl().programs.count(program))
                complain("use of an unknown program");
            gl().program_ = program;
        };
        // The offset is kept by attribute index even when the call complains, so tests can read
        // the last pointer given.
        api.VertexAttribPointer = [](GLuint index, GLint, GLenum, GLboolean, GLsizei,
                                     const void* offset) {
            if (!gl().boundBuffer_[GL_ARRAY_BUFFER])
                complain("vertices from client memory");
            gl().attributeOffsets[index] = reinterpret_cast<std::uintptr_t>(offset);
        };
        api.Viewport = [](GLint, GLint, GLsizei, GLsizei) {};
    }

    // Copies at most size - 1 characters and always terminates: size 5 turns "link failed" into
    // "link"; a size of zero or less writes nothing.
    static void copyInfo(const char* text, GLsizei size, GLchar* log) {
        if (size > 0) {
            std::strncpy(log, text, std::size_t(size) - 1);
            log[size - 1] = '\0';
        }
    }

    // What the driver samples as black: a texture missing levels its filter
    // reads, or, on GL ES 2.0, one of other than power-of-two sides that is
    // mipmapped or repeats.
    static void checkComplete(GLuint texture) {
        // Id 0 and a texture never given pixels or parameters have no books and pass without
        // complaint.
        const auto it = gl().textureState_.find(texture);
        if (!texture || it == gl().textureState_.end())
            return;
        const FakeGl::TextureState& t = it->second;
        const auto base = t.levels.find(0);
        if (base == t.levels.end()) {
            complain("draw samples a texture with no pixels");
            return;
        }
        // Any min filter other than GL_LINEAR or GL_NEAREST reads mipmaps, and the untouched
        // default counts as mipmapped.
        const bool mipmapped = t.minFilter != GL_LINEAR && t.minFilter != GL_NEAREST;
        auto [w, h] = base->second;
        if (es2() && !gl().npotExtension && !(powerOfTwo(w) && powerOfTwo(h)) &&
            (mipmapped || t.wrapS != GL_CLAMP_TO_EDGE || t.wrapT != GL_CLAMP_TO_EDGE))
            complain("draw samples a texture GL ES 2.0 holds incomplete (sides not powers of two)");
        if (!mipmapped)
            return;
        // Each level must have exactly the halved size, never below 1: an 8x2 base needs 4x1, 2x1
        // and 1x1 at levels 1 to 3; the first gap or mismatch ends the check.
        for (GLint level = 1; w > 1 || h > 1; ++level) {
            w = std::max(1, w / 2), h = std::max(1, h / 2);
            const auto l = t.levels.find(level);
            if (l == t.levels.end() || l->second != std::make_pair(w, h)) {
                complain("draw samples a mipmapped texture missing a level");
                return;
            }
        }
    }
    // The draw is recorded even after a complaint, with the program, texture, both buffer binds
    // and four capabilities as they are at this call.
    static void record(bool indexed, GLenum mode, GLsizei count) {
        FakeGl& g = gl();
        if (!g.program_)
            complain("draw with no program");
        checkComplete(g.boundTexture_);
        g.draws.push_back({indexed, mode, count, g.program_, g.boundTexture_,
                           g.boundBuffer_[GL_ARRAY_BUFFER], g.boundBuffer_[GL_ELEMENT_ARRAY_BUFFER],
                           g.enabled_.count(GL_DEPTH_TEST) > 0, g.enabled_.count(GL_CULL_FACE) > 0,
                           g.enabled_.count(GL_BLEND) > 0, g.enabled_.count(GL_SCISSOR_TEST) > 0});
    }
};

// `current` must point here before learnFeatures, because its GetString calls go through the table
// to `current`.
FakeGl::FakeGl(int esMajor) : esMajor(esMajor), outer_(current) {
    current = this;
    FakeGlCalls::fill(api);
    learnFeatures();
}

// Reads GL_VERSION and GL_EXTENSIONS through the table, so api.features reflects esMajor and the
// extension knobs only as they were at this call.
void FakeGl::learnFeatures() {
    auto text = [this](GLenum name) { return reinterpret_cast<const char*>(api.GetString(name)); };
    api.features = GlFeatures::of(text(GL_VERSION), text(GL_EXTENSIONS));
}

// Only the current fake restores the outer one; destroying fakes out of order leaves `current`
// unchanged.
FakeGl::~FakeGl() {
    if (current == this)
        current = outer_;
}

// Counts recorded draws that used DrawElements when indexed is true, or DrawArrays when it is
// false.
int FakeGl::drawsOf(bool indexed) const {
    return static_cast<int>(std::count_if(
        draws.begin(), draws.end(), [indexed](const Draw& d) { return d.indexed == indexed; }));
}

} // namespace terrabo::test
