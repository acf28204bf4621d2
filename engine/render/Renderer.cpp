/*
 * Draws each frame through a GL function table: 2D pictures on a unit quad, 3D meshes with a lit,
 * per-vertex-lit or unlit program, thick lines on a sphere, and batched quads from a text atlas.
 * Between beginMeasure and endMeasure every draw call only records a screen rectangle and a
 * fingerprint into the damage tracker; endMeasure then scissors the later drawing pass to the area
 * that needs redrawing. 3D draws go between begin3D and end3D. state_ records which program and GL
 * state are set, so draws of one kind skip setup; any code that switches program elsewhere sets it
 * to Unknown.
 */
#include "engine/render/Renderer.h"

#include "engine/render/LightingBound.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Shaders.h"
#include "platform/GlApi.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace terrabo {
namespace {

// Colours go to the shaders as one vec4 uniform.
void setColor(const GlApi& gl, int location, Color4F c) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    gl.Uniform4fv(location, 1, v);
}

// A triangle strip over the unit square; the shader scales it to the content size.
constexpr float kUnitQuad[] = {0, 0, 1, 0, 0, 1, 1, 1};

} // namespace

// Without a complete table no programs or buffers are made, and the destructor, clear, endFrame
// and releaseLines check tableComplete_ before any GL call.
Renderer::Renderer(const GlApi& gl) : gl_(gl), textures_(gl) {
    tableComplete_ = gl.complete();
    if (!tableComplete_) {
        logLine("the GL function table is incomplete; nothing will be drawn");
        return;
    }
    ready_ = buildPrograms();
    // The shared buffers are only created when every start-up program has linked.
    if (ready_)
        createBuffers();
}

Renderer::~Renderer() {
    if (!tableComplete_)
        return;
    // meshBuffers_ holds both buffers of every mesh uploaded by uploadMesh; the renderer owns and
    // deletes them here.
    if (!meshBuffers_.empty())
        gl_.DeleteBuffers(static_cast<GLsizei>(meshBuffers_.size()), meshBuffers_.data());
    const GLuint own[] = {quadBuffer_, streamVertices_, streamIndices_};
    // A zero id means the buffer was never created, for instance after a failed program build.
    for (GLuint b : own)
        if (b)
            gl_.DeleteBuffers(1, &b);
    if (batchTexture_)
        gl_.DeleteTextures(1, &batchTexture_);
    for (GLuint program : {sprite_.id, unlit_.id, lines_.id, batch_.id})
        if (program)
            gl_.DeleteProgram(program);
    // Both tables are indexed by light count; only entries that were built are deleted.
    for (const auto* programs : {&lit_, &vertexLit_})
        for (const MeshProgram& lit : *programs)
            if (lit.id)
                gl_.DeleteProgram(lit.id);
}

// Builds the picture program, the lit program for one light and the unlit program, and returns
// false if any fails; the lit and unlit programs for the other counts are made on demand.
bool Renderer::buildPrograms() {
    const int es = gl_.features.esMajor;
    const shaders::ProgramSources sprite = shaders::spriteProgram(es);
    sprite_.id = buildShaderProgram(gl_, "picture shader", sprite.vertex.c_str(),
                                    sprite.fragment.c_str(), shaders::kSpriteAttributes);
    // The one lamp of the world's scenes; other counts come when a scene has them.
    if (!sprite_.id || !buildLitProgram(1))
        return false;
    const shaders::ProgramSources unlit = shaders::unlitProgram(es);
    unlit_.id = buildShaderProgram(gl_, "unlit mesh shader", unlit.vertex.c_str(),
                                   unlit.fragment.c_str(), shaders::kAttributes);
    if (!unlit_.id)
        return false;

    // A name the linker dropped gives location -1, which GL silently ignores in uniform calls.
    auto at = [this](unsigned program, const char* name) {
        return gl_.GetUniformLocation(program, name);
    };
    SpriteProgram& s = sprite_;
    s.mvp = at(s.id, "uMvp");
    s.size = at(s.id, "uSize");
    s.uv = at(s.id, "uUv");
    s.tint = at(s.id, "uTint");
    s.texture = at(s.id, "uTexture");
    UnlitProgram& u = unlit_;
    u.modelView = at(u.id, "uModelView");
    u.projection = at(u.id, "uProjection");
    u.alpha = at(u.id, "uAlpha");
    u.textured = at(u.id, "uTextured");
    u.texture = at(u.id, "uTexture");

    // Every program samples texture unit 0, for good.
    const std::pair<unsigned, int> samplers[] = {{s.id, s.texture}, {u.id, u.texture}};
    // Uniform1i writes to the program in use, hence UseProgram first.
    for (auto [program, texture] : samplers) {
        gl_.UseProgram(program);
        gl_.Uniform1i(texture, 0);
    }
    // Running before any frame is fine here, as beginFrame sets state_ to Unknown anyway.
    gl_.UseProgram(0);
    return true;
}

bool Renderer::buildLitProgram(std::size_t lights, bool perVertex) {
    // One cache per light count and per kind; a program already built returns at once.
    MeshProgram& m = perVertex ? vertexLit_[lights] : lit_[lights];
    if (m.id)
        return true;
    // Only per-vertex failures are remembered; a failed per-pixel program is tried again on the
    // next call.
    if (perVertex && vertexLitFailed_[lights])
        return false;
    const shaders::ProgramSources lit =
        perVertex ? shaders::vertexLitProgram(gl_.features.esMajor, static_cast<int>(lights))
                  : shaders::litProgram(gl_.features.esMajor, static_cast<int>(lights));
    m.id = buildShaderProgram(gl_, "mesh shader", lit.vertex.c_str(), lit.fragment.c_str(),
                              shaders::kAttributes);
    if (!m.id) {
        if (perVertex)
            vertexLitFailed_[lights] = true;
        return false;
    }
    auto at = [this, &m](const char* name) { return gl_.GetUniformLocation(m.id, name); };
    m.modelView = at("uModelView");
    m.projection = at("uProjection");
    m.normalMatrix = at("uNormalMatrix");
    m.worldAmbient = at("uWorldAmbient");
    m.ambient = at("uAmbient");
    m.diffuse = at("uDiffuse");
    m.specular = at("uSpecular");
    m.shininess = at("uShininess");
    // Array uniforms are located by their first element; Uniform4fv with a count then fills
    // consecutive elements.
    m.lightPosition = at("uLightPosition[0]");
    m.lightAmbient = at("uLightAmbient[0]");
    m.lightDiffuse = at("uLightDiffuse[0]");
    m.lightSpecular = at("uLightSpecular[0]");
    m.textured = at("uTextured");
    m.texture = at("uTexture");
    // Leaves m in use; callers select their program afterwards, begin3D through enter3D and
    // buildVertexLit by resetting state_.
    gl_.UseProgram(m.id);
    gl_.Uniform1i(m.texture, 0);
    return true;
}

void Renderer::createBuffers() {
    GLuint ids[3] = {};
    // One static quad, and two buffers that drawMesh and drawBatch refill with stream data each
    // draw.
    gl_.GenBuffers(3, ids);
    quadBuffer_ = ids[0];
    streamVertices_ = ids[1];
    streamIndices_ = ids[2];
    gl_.BindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    gl_.BufferData(GL_ARRAY_BUFFER, sizeof kUnitQuad, kUnitQuad, GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Resets the per-frame counters; drawing requires both a positive pixel size and a positive point
// size.
void Renderer::beginFrame(int pixelWidth, int pixelHeight, Size screenPoints) {
    drawCalls_ = 0;
    unlitDraws_ = 0;
    // Whoever ran GL between our frames may have left any state behind.
    state_ = State::Unknown;
    in3D_ = false;
    drawable_ = ready_ && pixelWidth > 0 && pixelHeight > 0 && screenPoints.width > 0 &&
                screenPoints.height > 0;
    if (!tableComplete_)
        return;
    // Negative sizes become zero for the viewport.
    viewportWidth_ = std::max(pixelWidth, 0);
    viewportHeight_ = std::max(pixelHeight, 0);
    gl_.Viewport(0, 0, viewportWidth_, viewportHeight_);
    // Without a measuring pass the whole viewport counts as damaged and drawn.
    damage_ = drawn_ = PixelRect{0, 0, viewportWidth_, viewportHeight_};
    // A negative buffer age also keeps beginMeasure from measuring this frame.
    if (bufferAge_ < 0)
        damageTracker_.reset();
    if (drawable_)
        projection2D_ =
            Mat4::orthographic(0, screenPoints.width, 0, screenPoints.height, -1024, 1024);
}

void Renderer::beginMeasure(Color4F clearColor) {
    // The clear colour goes into the fingerprint the tracker starts from, so the tracker also sees
    // a change of background.
    measuring_ = drawable_ && bufferAge_ >= 0;
    if (measuring_)
        damageTracker_.begin(viewportWidth_, viewportHeight_,
                             Fingerprint().add(clearColor).value());
}

void Renderer::endMeasure() {
    if (!measuring_)
        return;
    measuring_ = false;
    // damage_ is this frame's change; drawn_ is what sinceAge gives for the current buffer's age.
    damage_ = damageTracker_.finish();
    drawn_ = damageTracker_.sinceAge(bufferAge_);
    const bool whole = drawn_ == PixelRect{0, 0, viewportWidth_, viewportHeight_};
    // Scissoring only applies to part of the frame; an empty or whole drawn_ leaves the scissor
    // off, so the drawing pass covers everything.
    if (!whole && !drawn_.empty()) {
        gl_.Enable(GL_SCISSOR_TEST);
        gl_.Scissor(drawn_.x, drawn_.y, drawn_.width, drawn_.height);
        clipped_ = true;
    }
}

void Renderer::endFrame() {
    // The scissor is turned off at frame end so it cannot clip GL work done between frames.
    if (clipped_ && tableComplete_)
        gl_.Disable(GL_SCISSOR_TEST);
    clipped_ = false;
}

void Renderer::clear(Color4F color) {
    // The measuring pass clears nothing; in the drawing pass an active scissor limits Clear to
    // drawn_.
    if (!tableComplete_ || measuring_)
        return;
    gl_.ClearColor(color.r, color.g, color.b, color.a);
    // A depth mask left off would keep last frame's depths.
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Sets up premultiplied-alpha blending without depth or culling, matching the premultiplied tint
// in drawPicture; attributes 1 and 2 are turned off so stale 3D pointers are not read.
void Renderer::enterFlat() {
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.UseProgram(sprite_.id);
    gl_.BindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl_.DisableVertexAttribArray(1);
    gl_.DisableVertexAttribArray(2);
    state_ = State::Flat;
}

void Renderer::enter3D(State state) {
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    gl_.FrontFace(GL_CCW);
    gl_.Disable(GL_BLEND);
    // lit() and vertexLit() are the programs for the current scene's light count.
    gl_.UseProgram(state == State::Lit         ? lit().id
                   : state == State::VertexLit ? vertexLit().id
                                               : unlit_.id);
    // All three mesh attributes stay on; their pointers are set per draw by pointMeshAttributes.
    for (GLuint a = 0; a < 3; ++a)
        gl_.EnableVertexAttribArray(a);
    state_ = state;
}

void Renderer::drawPicture(const Picture& picture, const Mat4& transform, Size size, Color3B color,
                           std::uint8_t opacity, bool flipX, bool flipY) {
    // Empty pictures and zero sizes draw nothing and are not measured either.
    if (!drawable_ || !picture || size.width == 0 || size.height == 0)
        return;
    if (measuring_) {
        // look gathers everything else that changes the pixels; the transform enters through the
        // mvp passed on.
        const std::uint64_t look =
            Fingerprint().add(color).add(opacity).add(flipX).add(flipY).value();
        measurePicture(picture, projection2D_ * transform, size, look);
        return;
    }
    const unsigned texture = textureOf(picture);
    // Zero means the texture cache has no texture for the picture, so nothing is drawn.
    if (!texture)
        return;
    if (state_ != State::Flat)
        enterFlat();

    const Mat4 mvp = projection2D_ * transform;
    gl_.UniformMatrix4fv(sprite_.mvp, 1, GL_FALSE, mvp.data());
    gl_.Uniform2f(sprite_.size, size.width, size.height);
    // Image rows run top to bottom, so the quad's bottom edge takes v = 1.
    const float uLeft = flipX ? 1.0f : 0.0f, vBottom = flipY ? 0.0f : 1.0f;
    // Without flips uv is {0, 1, 1, 0}: the quad's bottom-left corner samples the last image row.
    const float uv[4] = {uLeft, vBottom, 1.0f - uLeft, 1.0f - vBottom};
    gl_.Uniform4fv(sprite_.uv, 1, uv);
    // The tint is premultiplied: opacity 128 gives a of about 0.502, so white becomes about
    // (0.502, 0.502, 0.502, 0.502).
    const float a = opacity / 255.0f;
    setColor(gl_, sprite_.tint,
             {color.r / 255.0f * a, color.g / 255.0f * a, color.b / 255.0f * a, a});
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCalls_;
}

void Renderer::begin3D(const Mat4& projection, const Mat4& view, const SceneLighting& lighting) {
    // The matrices and lighting are stored even when measuring, since measureMesh and drawLines
    // read them.
    view3D_ = view;
    projection3D_ = projection;
    lighting_ = lighting;
    in3D_ = drawable_;
    if (!in3D_ || measuring_)
        return;
    // Up to kMaxLights lights are used; more are ignored.
    const auto count = std::min<std::size_t>(lighting.lights.size(), shaders::kMaxLights);
    if (!buildLitProgram(count)) {
        // Without its program the scene draws nothing rather than the wrong light.
        in3D_ = false;
        return;
    }
    lightCount_ = count;
    // The unlit program gets its projection once per scene and its modelView per draw.
    gl_.UseProgram(unlit_.id);
    gl_.UniformMatrix4fv(unlit_.projection, 1, GL_FALSE, projection.data());
    // A per-vertex program already built for this count also gets the scene's projection and
    // lights; an unbuilt one gets them in buildVertexLit.
    if (vertexLit().id) {
        gl_.UseProgram(vertexLit().id);
        setLighting(vertexLit());
    }
    enter3D(State::Lit);
    // setLighting writes to the program in use, which enter3D has just made the lit one.
    setLighting(lit());
}

// The projection and the lights, into the program in use.
void Renderer::setLighting(MeshProgram& m) {
    // The arrays start zeroed and only the first count entries go to GL; with no lights the light
    // uniforms are not written at all.
    const SceneLighting& lighting = lighting_;
    const std::size_t count = lightCount_;
    gl_.UniformMatrix4fv(m.projection, 1, GL_FALSE, projection3D_.data());
    setColor(gl_, m.worldAmbient, lighting.worldAmbient);
    std::array<float, 4 * shaders::kMaxLights> position{}, ambient{}, diffuse{}, specular{};
    auto put = [](std::array<float, 4 * shaders::kMaxLights>& to, std::size_t i, Color4F c) {
        to[4 * i] = c.r, to[4 * i + 1] = c.g, to[4 * i + 2] = c.b, to[4 * i + 3] = c.a;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const LightState& l = lighting.lights[i];
        const Vec4& p = l.eyePosition;
        put(position, i, {p.x, p.y, p.z, p.w});
        put(ambient, i, l.ambient);
        put(diffuse, i, l.diffuse);
        put(specular, i, l.specular);
    }
    if (count > 0) {
        const auto n = static_cast<GLsizei>(count);
        gl_.Uniform4fv(m.lightPosition, n, position.data());
        gl_.Uniform4fv(m.lightAmbient, n, ambient.data());
        gl_.Uniform4fv(m.lightDiffuse, n, diffuse.data());
        gl_.Uniform4fv(m.lightSpecular, n, specular.data());
    }
}

bool Renderer::indicesInRange(const Mesh& mesh) {
    const std::size_t vertexCount = mesh.vertices.size();
    const bool inRange = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                     [vertexCount](std::uint16_t i) { return i < vertexCount; });
    // Logged only once per renderer, however many meshes are bad.
    if (!inRange && !loggedBadMesh_) {
        logLine("a mesh of %zu vertices has indices past its end; not drawn", vertexCount);
        loggedBadMesh_ = true;
    }
    return inRange;
}

void Renderer::uploadMesh(Mesh& mesh) {
    // Bounds are taken before the vertices are dropped, as measureMesh needs them afterwards.
    if (!mesh.boundsKnown)
        mesh.computeBounds();
    GLuint buffers[2] = {};
    gl_.GenBuffers(2, buffers);
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl_.BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                   mesh.vertices.data(), GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    mesh.vertexBuffer = buffers[0];
    mesh.indexBuffer = buffers[1];
    mesh.indexCount = static_cast<int>(mesh.indices.size());
    // Recorded so the destructor can delete them.
    meshBuffers_.insert(meshBuffers_.end(), buffers, buffers + 2);
    // The GPU holds the only copy from now on.
    mesh.vertices = {};
    mesh.indices = {};
}

void Renderer::pointMeshAttributes() {
    // Offsets into the bound buffer, passed as GL wants them; adding them to a
    // null pointer would be undefined.
    const auto at = [](std::size_t offset) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
    };
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, position)));
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, normal)));
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, uv)));
}

// A null material draws as mid-grey with no specular; the measuring pass only records, and the
// drawing pass picks the unlit, per-vertex or per-pixel program before binding buffers.
void Renderer::drawMesh(Mesh& mesh, const Mat4& model, const MeshMaterial* material) {
    if (!in3D_)
        return;
    static const MeshMaterial plain{
        {0.6f, 0.6f, 0.6f, 1}, {0.6f, 0.6f, 0.6f, 1}, {0, 0, 0, 1}, 0, {}};
    const MeshMaterial& m = material ? *material : plain;
    const Mat4 modelView = view3D_ * model;
    if (measuring_) {
        measureMesh(mesh, modelView, m);
        return;
    }
    // Meshes in the GPU were checked before upload; client meshes are checked each time they are
    // drawn.
    if (!mesh.inGpu() && !indicesInRange(mesh)) {
        // Damaged beyond drawing; dropping the indices spares the check every frame.
        mesh.indices = {};
        return;
    }
    // Only meshes that ask for GPU buffers and still have indices are uploaded.
    if (mesh.wantGpuBuffers && !mesh.inGpu() && !mesh.indices.empty())
        uploadMesh(mesh);
    const int indexCount = mesh.inGpu() ? mesh.indexCount : static_cast<int>(mesh.indices.size());
    // A mesh with no indices, for example one dropped above, draws nothing.
    if (indexCount == 0)
        return;

    const unsigned texture = m.texture ? textureOf(m.texture) : 0;
    // Only meshes still in client memory can be checked; the backdrop is one.
    const bool unlit = lightingShortcut_ && !mesh.inGpu() &&
                       lightingSaturates(mesh, modelView, projection3D_, m, lighting_);
    if (unlit) {
        if (state_ != State::Unlit)
            enter3D(State::Unlit);
        gl_.UniformMatrix4fv(unlit_.modelView, 1, GL_FALSE, modelView.data());
        gl_.Uniform1f(unlit_.alpha, m.diffuse.a);
        gl_.Uniform1i(unlit_.textured, texture ? 1 : 0);
        ++unlitDraws_;
    } else if (mesh.lightPerVertex && (vertexLit().id || buildVertexLit())) {
        if (state_ != State::VertexLit)
            enter3D(State::VertexLit);
        // Lights are not set per draw: begin3D or buildVertexLit set them for the scene.
        setLitUniforms(vertexLit(), modelView, m, texture != 0);
    } else {
        if (state_ != State::Lit)
            enter3D(State::Lit);
        setLitUniforms(lit(), modelView, m, texture != 0);
    }
    // An untextured draw leaves unit 0 as it was; the textured uniform set to 0 above marks it
    // untextured.
    if (texture) {
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.BindTexture(GL_TEXTURE_2D, texture);
    }

    if (mesh.inGpu()) {
        gl_.BindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    } else {
        // Streamed rather than drawn from client arrays, which WebGL 2 lacks.
        gl_.BindBuffer(GL_ARRAY_BUFFER, streamVertices_);
        gl_.BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                       mesh.vertices.data(), GL_STREAM_DRAW);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                       mesh.indices.data(), GL_STREAM_DRAW);
    }
    // Attribute pointers capture the array buffer bound at the time of the call, so they are set
    // after binding.
    pointMeshAttributes();
    gl_.DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
}

bool Renderer::buildVertexLit() {
    // Uses the current scene's light count, so it must run between begin3D and end3D.
    if (!buildLitProgram(lightCount_, true))
        return false;
    gl_.UseProgram(vertexLit().id);
    setLighting(vertexLit());
    // The program switch above is not a full 3D setup, so the next draw must run enter3D.
    state_ = State::Unknown;
    return true;
}

void Renderer::setLitUniforms(const MeshProgram& p, const Mat4& modelView, const MeshMaterial& m,
                              bool textured) {
    gl_.UniformMatrix4fv(p.modelView, 1, GL_FALSE, modelView.data());
    // Normals go through the modelView's normal matrix, as lightingSaturates also does.
    const auto normal = modelView.normalMatrix();
    gl_.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal.data());
    setColor(gl_, p.ambient, m.ambient);
    setColor(gl_, p.diffuse, m.diffuse);
    setColor(gl_, p.specular, m.specular);
    gl_.Uniform1f(p.shininess, m.shininess);
    gl_.Uniform1i(p.textured, textured ? 1 : 0);
}

void Renderer::end3D() {
    // GL state is only restored when a 3D or line state was actually entered.
    if (in3D_ && (state_ == State::Lit || state_ == State::VertexLit || state_ == State::Unlit ||
                  state_ == State::Lines)) {
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        // Unbinds the mesh's index buffer so later element draws do not read from it.
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        state_ = State::Unknown;
    }
    in3D_ = false;
}

unsigned Renderer::textureOf(const Picture& picture) {
    // Trilinear filtering magnifies a level a tenth too small invisibly, and
    // that often saves the next level up, four times the memory.
    constexpr float kSlack = 0.9f;
    // For example, a span of 0.5 on a 1000-pixel-high viewport asks for ceil(450) = 450 pixels; no
    // span asks for 0.
    const int needed =
        picture.screenSpan > 0
            ? static_cast<int>(std::ceil(picture.screenSpan * viewportHeight_ * kSlack))
            : 0;
    return textures_.texture(picture, needed);
}

void Renderer::measurePicture(const Picture& picture, const Mat4& mvp, Size size,
                              std::uint64_t look) {
    // The rectangle is the screen bounds of the quad's corners under the full mvp.
    const PixelRect bounds =
        screenBounds(mvp, {0, 0, 0}, {size.width, size.height, 0}, viewportWidth_, viewportHeight_);
    Fingerprint f;
    // The image pointer, scale and span stand for the picture's content; the mvp, size and look
    // for how it is placed.
    f.add(picture.image.get()).add(picture.pixelsPerPoint).add(picture.screenSpan);
    f.add(mvp).add(size).add(look);
    damageTracker_.add(bounds, f.value());
}

void Renderer::measureMesh(Mesh& mesh, const Mat4& modelView, const MeshMaterial& material) {
    if (!mesh.boundsKnown)
        mesh.computeBounds();
    const PixelRect whole{0, 0, viewportWidth_, viewportHeight_};
    // A mesh with no known box, one that is empty, counts as covering the whole viewport.
    const PixelRect bounds = mesh.boundsKnown
                                 ? screenBounds(projection3D_ * modelView, mesh.boundsMin,
                                                mesh.boundsMax, viewportWidth_, viewportHeight_)
                                 : whole;
    Fingerprint f;
    // Meshes keep their vertices once made; the upload to the GPU changes no pixel.
    f.add(&mesh)
        .add(mesh.boundsMin)
        .add(mesh.boundsMax)
        .add(modelView)
        .add(projection3D_)
        .add(lightingShortcut_)
        .add(mesh.lightPerVertex);
    f.add(material.ambient).add(material.diffuse).add(material.specular).add(material.shininess);
    f.add(material.texture.image.get()).add(material.texture.pixelsPerPoint);
    f.add(lighting_.worldAmbient);
    // Every light is added, including any beyond kMaxLights.
    for (const LightState& light : lighting_.lights)
        f.add(light);
    damageTracker_.add(bounds, f.value());
}

bool Renderer::buildLineProgram() {
    // Built once; a failure is remembered so it is not retried every frame.
    if (lines_.id || linesFailed_)
        return lines_.id != 0;
    const shaders::ProgramSources src = shaders::lineProgram(gl_.features.esMajor);
    lines_.id = buildShaderProgram(gl_, "line shader", src.vertex.c_str(), src.fragment.c_str(),
                                   shaders::kAttributes);
    linesFailed_ = lines_.id == 0;
    if (linesFailed_)
        return false;
    auto at = [this](const char* name) { return gl_.GetUniformLocation(lines_.id, name); };
    lines_.mvp = at("uMvp");
    lines_.eye = at("uEye");
    lines_.halfViewport = at("uHalfViewport");
    lines_.width = at("uWidth");
    lines_.color0 = at("uColor0");
    lines_.color1 = at("uColor1");
    lines_.color2 = at("uColor2");
    return true;
}

bool Renderer::buildBatchProgram() {
    if (batch_.id || batchFailed_)
        return batch_.id != 0;
    const shaders::ProgramSources src = shaders::batchProgram(gl_.features.esMajor);
    batch_.id = buildShaderProgram(gl_, "batch shader", src.vertex.c_str(), src.fragment.c_str(),
                                   shaders::kBatchAttributes);
    batchFailed_ = batch_.id == 0;
    if (batchFailed_)
        return false;
    batch_.mvp = gl_.GetUniformLocation(batch_.id, "uMvp");
    batch_.texture = gl_.GetUniformLocation(batch_.id, "uTexture");
    // The sampler is set on the batch program, which switches programs, so state_ becomes Unknown.
    gl_.UseProgram(batch_.id);
    gl_.Uniform1i(batch_.texture, 0);
    state_ = State::Unknown;
    return true;
}

// look is supplied by the caller and stands for the meshes' content in the measuring pass.
void Renderer::drawLines(std::span<LineMesh* const> meshes, const Mat4& model,
                         const LineStyle& style, std::uint64_t look) {
    if (!in3D_)
        return;
    const Mat4 modelView = view3D_ * model;
    if (measuring_) {
        // The lines stay on the sphere, a little above it at most.
        const float r = style.radius * 1.02f;
        const PixelRect bounds = screenBounds(projection3D_ * modelView, {-r, -r, -r}, {r, r, r},
                                              viewportWidth_, viewportHeight_);
        Fingerprint f;
        f.add(look).add(modelView).add(projection3D_).add(style.radius).add(style.opacity);
        f.add(style.width).add(style.color);
        damageTracker_.add(bounds, f.value());
        return;
    }
    // Nothing is drawn with no meshes, no opacity or no line program.
    if (meshes.empty() || style.opacity <= 0.0f || !buildLineProgram())
        return;
    if (state_ != State::Lines) {
        // Lines use premultiplied blending with no depth test or culling.
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        gl_.Enable(GL_BLEND);
        gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl_.UseProgram(lines_.id);
        gl_.EnableVertexAttribArray(0);
        gl_.EnableVertexAttribArray(1);
        gl_.DisableVertexAttribArray(2);
        state_ = State::Lines;
    }
    const LineProgram& p = lines_;
    const float r = style.radius;
    // Line vertices are unit vectors stored as normalized shorts; scaling by r places them on the
    // sphere of that radius.
    const Mat4 toUnit = modelView * Mat4::scaling({r, r, r});
    const Mat4 mvp = projection3D_ * toUnit;
    gl_.UniformMatrix4fv(p.mvp, 1, GL_FALSE, mvp.data());
    // The eye in the unit sphere's frame: the model is rigid, scaled by r.
    const Vec3 eye = modelView.rigidInverse().transformPoint({0, 0, 0}) * (1.0f / r);
    const float e[4] = {eye.x, eye.y, eye.z, 1};
    gl_.Uniform4fv(p.eye, 1, e);
    gl_.Uniform2f(p.halfViewport, viewportWidth_ * 0.5f, viewportHeight_ * 0.5f);
    // The fourth width component is unused padding.
    const float w[4] = {style.width[0], style.width[1], style.width[2], 0};
    gl_.Uniform4fv(p.width, 1, w);
    const int colors[kLineKinds] = {p.color0, p.color1, p.color2};
    for (int k = 0; k < kLineKinds; ++k) {
        const Color4F& col = style.color[k];
        const float a = col.a * style.opacity;
        // Each kind's colour is premultiplied by its own alpha times the style's opacity.
        setColor(gl_, colors[k], {col.r * a, col.g * a, col.b * a, a});
    }
    const auto at = [](std::size_t offset) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
    };
    const auto stride = static_cast<GLsizei>(sizeof(LineVertex));
    for (LineMesh* mesh : meshes) {
        if (!mesh)
            continue;
        // Uploaded on first draw; the client copies are then cleared and the buffers kept until
        // releaseLines.
        if (!mesh->inGpu()) {
            if (mesh->indices.empty())
                continue;
            GLuint buffers[2] = {};
            gl_.GenBuffers(2, buffers);
            gl_.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            gl_.BufferData(GL_ARRAY_BUFFER,
                           static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(LineVertex)),
                           mesh->vertices.data(), GL_STATIC_DRAW);
            gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                           static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint16_t)),
                           mesh->indices.data(), GL_STATIC_DRAW);
            mesh->vertexBuffer = buffers[0];
            mesh->indexBuffer = buffers[1];
            mesh->indexCount = static_cast<int>(mesh->indices.size());
            mesh->vertices = {};
            mesh->indices = {};
        }
        gl_.BindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer);
        // Normalized shorts map 32767 to 1.0, so positions come out as unit vectors and the side
        // values as -1 and 1.
        gl_.VertexAttribPointer(0, 4, GL_SHORT, GL_TRUE, stride, at(offsetof(LineVertex, point)));
        gl_.VertexAttribPointer(1, 4, GL_SHORT, GL_TRUE, stride, at(offsetof(LineVertex, other)));
        gl_.DrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls_;
    }
}

void Renderer::releaseLines(LineMesh& mesh) {
    // The ids are cleared even without a table; as the upload emptied the vectors, a released mesh
    // draws nothing until it is filled again.
    if (mesh.inGpu() && tableComplete_) {
        const GLuint buffers[2] = {mesh.vertexBuffer, mesh.indexBuffer};
        gl_.DeleteBuffers(2, buffers);
    }
    mesh.vertexBuffer = mesh.indexBuffer = 0;
    mesh.indexCount = 0;
}

bool Renderer::syncBatchTexture(TextAtlas& atlas) {
    // The texture is created on first use and left bound to unit 0 for drawBatch.
    if (!batchTexture_)
        gl_.GenTextures(1, &batchTexture_);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, batchTexture_);
    // A new atlas generation means its content starts over; the atlas must still hold all its
    // pictures, else it is marked lost and nothing is drawn this time.
    if (batchGeneration_ != atlas.generation()) {
        if (!atlas.whole()) {
            // Its first pictures went to another context's texture.
            atlas.markLost();
            return false;
        }
        batchGeneration_ = atlas.generation();
        // Whatever the texture still holds from before is never sampled: each
        // picture comes with its empty border.
        if (batchWidth_ != atlas.width() || batchHeight_ != atlas.height()) {
            batchWidth_ = atlas.width();
            batchHeight_ = atlas.height();
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, batchWidth_, batchHeight_, 0,
                           GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    const std::vector<TextAtlas::Patch> patches = atlas.takePatches();
    // Grey-alpha texels take 2 bytes, so rows of any width are 2-byte aligned; at the default of 4
    // a 3-texel row of 6 bytes would be read as 8. The setting stays in effect afterwards.
    if (!patches.empty())
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 2);
    for (const TextAtlas::Patch& p : patches)
        gl_.TexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.width, p.height, GL_LUMINANCE_ALPHA,
                          GL_UNSIGNED_BYTE, p.greyAlpha.data());
    return true;
}

void Renderer::drawBatch(TextAtlas& atlas, std::span<const BatchVertex> corners) {
    if (!drawable_)
        return;
    // Each quad's box is united into one rectangle, and the hash covers all corner bytes,
    // including leftover corners that form no quad.
    if (measuring_) {
        // One entry whatever the count, so that names coming and going damage
        // only where they are.
        PixelRect bounds;
        Fingerprint f;
        f.add(&atlas).add(atlas.revision());
        for (std::size_t q = 0; q + 3 < corners.size(); q += 4) {
            float x0 = corners[q].x, x1 = x0, y0 = corners[q].y, y1 = y0;
            for (std::size_t i = q; i < q + 4; ++i) {
                x0 = std::min(x0, corners[i].x), x1 = std::max(x1, corners[i].x);
                y0 = std::min(y0, corners[i].y), y1 = std::max(y1, corners[i].y);
            }
            bounds = bounds.united(screenBounds(projection2D_, {x0, y0, 0}, {x1, y1, 0},
                                                viewportWidth_, viewportHeight_));
        }
        if (!corners.empty())
            f.add(corners.data(), corners.size_bytes());
        damageTracker_.add(bounds, f.value());
        return;
    }
    // Fewer than four corners make no quad, so nothing is drawn.
    if (corners.size() < 4 || !buildBatchProgram() || !syncBatchTexture(atlas))
        return;
    if (state_ != State::Batch) {
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        gl_.Enable(GL_BLEND);
        gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl_.UseProgram(batch_.id);
        for (GLuint a = 0; a < 3; ++a)
            gl_.EnableVertexAttribArray(a);
        state_ = State::Batch;
    }
    gl_.UniformMatrix4fv(batch_.mvp, 1, GL_FALSE, projection2D_.data());
    // At most 16384 quads, so the largest index 16384 * 4 - 1 = 65535 still fits 16 bits; corners
    // beyond are not drawn.
    const std::size_t quads = std::min<std::size_t>(corners.size() / 4, 16384);
    // Every quad uses the same index pattern, so a longer list also serves smaller batches and is
    // only rebuilt when a batch needs more.
    if (batchIndices_.size() < quads * 6) {
        batchIndices_.clear();
        for (std::size_t q = 0; q < quads; ++q)
            for (int i : {0, 1, 2, 0, 2, 3})
                batchIndices_.push_back(static_cast<std::uint16_t>(q * 4 + i));
    }
    gl_.BindBuffer(GL_ARRAY_BUFFER, streamVertices_);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * sizeof(BatchVertex)),
                   corners.data(), GL_STREAM_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(quads * 6 * sizeof(std::uint16_t)), batchIndices_.data(),
                   GL_STREAM_DRAW);
    const auto at = [](std::size_t offset) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
    };
    const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, x)));
    // Colours are four normalized bytes, read as 0 to 1.
    gl_.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            at(offsetof(BatchVertex, color)));
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, u)));
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    // Unbinds the stream index buffer so later element draws do not read from it.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ++drawCalls_;
}

void Renderer::purgeTextureCache() {
    // Hands cache cleanup to the texture cache.
    textures_.sweep();
}

} // namespace terrabo
