#pragma once

#include "engine/ImageCache.h"
#include "engine/TextAtlas.h"
#include "engine/math/Mat4.h"
#include "engine/render/Damage.h"
#include "engine/render/LineMesh.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextureCache.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace terrabo {

struct GlApi;

// One light, in eye space.
struct LightState {
    Vec4 eyePosition; // w = 1 positional, w = 0 directional
    Color4F diffuse{1, 1, 1, 1};
    Color4F specular{1, 1, 1, 1};
    Color4F ambient{0, 0, 0, 1};
};

// A corner of a quad of a batch: position in points, premultiplied colour,
// texture coordinate.
struct BatchVertex {
    float x, y;
    std::uint8_t color[4];
    float u, v;
};

struct SceneLighting {
    Color4F worldAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    std::vector<LightState> lights; // the first four are used
};

// Draws pictures and meshes through the GL function table; one per GL context.
// GPU copies of pictures are made at first use and kept while their images live.
class Renderer {
  public:
    explicit Renderer(const GlApi& gl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the shaders could not be built; drawing then does nothing.
    bool ready() const { return ready_; }

    // Viewport in device pixels, 2D projection over the screen in points
    // (origin at the bottom left, y up).
    void beginFrame(int pixelWidth, int pixelHeight, Size screenPoints);
    void clear(Color4F color);
    // Turns the clip of a partial frame off again.
    void endFrame();

    // Partial frames. The window system says how old the buffer about to be
    // drawn into is: 1 when it holds the last frame, more when it holds an
    // older one, 0 when its content is unknown. -1 (the default) turns the
    // bookkeeping off and every frame is drawn whole.
    void setBufferAge(int age) { bufferAge_ = age; }
    bool measuring() const { return measuring_; }
    // Between these two a frame's draws are only measured, nothing reaches
    // GL; endMeasure clips the real draws that follow to what must change.
    void beginMeasure(Color4F clearColor);
    void endMeasure();
    // Pixels that changed since the last frame, and those that the last
    // frame drew (empty when nothing needed drawing).
    const PixelRect& frameDamage() const { return damage_; }
    const PixelRect& drawnRegion() const { return drawn_; }
    bool nothingToDraw() const { return bufferAge_ >= 0 && drawn_.empty(); }

    // A picture filling the content rectangle (0,0)-(size) mapped by `transform`.
    void drawPicture(const Picture& picture, const Mat4& transform, Size size, Color3B color,
                     std::uint8_t opacity, bool flipX, bool flipY);

    // Meshes are drawn between begin3D and end3D only.
    void begin3D(const Mat4& projection, const Mat4& view, const SceneLighting& lighting);
    void drawMesh(Mesh& mesh, const Mat4& model, const MeshMaterial* material);
    void end3D();
    // The camera's view of the scene being drawn.
    const Mat4& view3D() const { return view3D_; }
    const Mat4& projection3D() const { return projection3D_; }
    // Lines on a sphere (see LineMesh), over what is drawn already, between
    // begin3D and end3D. All the meshes are one draw to the damage count,
    // told apart by `look`, which changes whenever the set of meshes does.
    void drawLines(std::span<LineMesh* const> meshes, const Mat4& model, const LineStyle& style,
                   std::uint64_t look);
    // Gives back the GPU copy of a line mesh.
    void releaseLines(LineMesh& mesh);

    // Quads (four corners each, in points) textured from a text atlas, in
    // one draw. Its new pictures are uploaded on the way.
    void drawBatch(TextAtlas& atlas, std::span<const BatchVertex> corners);

    // Frees the GPU copies of images nobody holds any more; pictures still
    // held keep theirs.
    void purgeTextureCache();
    // Where pictures of files get their pixels for an upload.
    void setPixelSource(TextureCache::PixelSource source) {
        textures_.setPixelSource(std::move(source));
    }
    std::size_t cachedTextureCount() const { return textures_.size(); }
    int drawCallCount() const { return drawCalls_; }
    // Meshes drawn through the unlit program this frame.
    int unlitDrawCount() const { return unlitDraws_; }
    // Lit meshes whose lighting clamps to white everywhere on screen go
    // through a cheaper program with the same pixels; off draws every mesh lit.
    void setLightingShortcut(bool on) { lightingShortcut_ = on; }

  private:
    enum class State { Unknown, Flat, Lit, VertexLit, Unlit, Lines, Batch };
    struct SpriteProgram {
        unsigned id = 0;
        int mvp = -1, size = -1, uv = -1, tint = -1, texture = -1;
    };
    struct MeshProgram {
        unsigned id = 0;
        int modelView = -1, projection = -1, normalMatrix = -1;
        int worldAmbient = -1, ambient = -1, diffuse = -1, specular = -1, shininess = -1;
        int lightPosition = -1, lightAmbient = -1, lightDiffuse = -1, lightSpecular = -1;
        int textured = -1, texture = -1;
    };
    struct UnlitProgram {
        unsigned id = 0;
        int modelView = -1, projection = -1, alpha = -1, textured = -1, texture = -1;
    };
    struct LineProgram {
        unsigned id = 0;
        int mvp = -1, eye = -1, halfViewport = -1;
        int width = -1, color0 = -1, color1 = -1, color2 = -1;
    };
    struct BatchProgram {
        unsigned id = 0;
        int mvp = -1, texture = -1;
    };
    bool buildPrograms();
    bool buildLineProgram();
    bool buildBatchProgram();
    bool buildLitProgram(std::size_t lights, bool perVertex = false);
    MeshProgram& lit() { return lit_[lightCount_]; }
    MeshProgram& vertexLit() { return vertexLit_[lightCount_]; }
    void setLighting(MeshProgram& m);
    bool buildVertexLit();
    void createBuffers();
    void enterFlat();
    void enter3D(State state);
    void setLitUniforms(const MeshProgram& p, const Mat4& modelView, const MeshMaterial& material,
                        bool textured);
    bool indicesInRange(const Mesh& mesh);
    void uploadMesh(Mesh& mesh);
    void pointMeshAttributes();
    unsigned textureOf(const Picture& picture);
    void measurePicture(const Picture& picture, const Mat4& mvp, Size size, std::uint64_t look);
    void measureMesh(Mesh& mesh, const Mat4& modelView, const MeshMaterial& material);

    const GlApi& gl_;
    bool tableComplete_ = false;
    bool ready_ = false;
    bool drawable_ = false;
    bool in3D_ = false;
    bool loggedBadMesh_ = false;
    State state_ = State::Unknown;
    SpriteProgram sprite_;
    // One lit program per number of lights, built when first needed.
    std::array<MeshProgram, 5> lit_{};
    // The same per vertex, for meshes that ask for it, built when first needed.
    std::array<MeshProgram, 5> vertexLit_{};
    std::array<bool, 5> vertexLitFailed_{};
    std::size_t lightCount_ = 0;
    UnlitProgram unlit_;
    // Built at first use: a globe without lines or names never needs them.
    LineProgram lines_;
    BatchProgram batch_;
    bool linesFailed_ = false, batchFailed_ = false;
    // The names' texture, filled picture by picture, and the atlas
    // generation it holds; false when it cannot be made whole.
    bool syncBatchTexture(TextAtlas& atlas);
    unsigned batchTexture_ = 0;
    int batchWidth_ = 0, batchHeight_ = 0;
    std::uint64_t batchGeneration_ = 0;
    std::vector<std::uint16_t> batchIndices_;
    TextureCache textures_;
    unsigned quadBuffer_ = 0;
    // Meshes kept in client memory pass through these each draw.
    unsigned streamVertices_ = 0;
    unsigned streamIndices_ = 0;
    std::vector<unsigned> meshBuffers_;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
    int bufferAge_ = -1;
    bool measuring_ = false;
    bool clipped_ = false;
    DamageTracker damageTracker_;
    PixelRect damage_, drawn_;
    Mat4 projection2D_;
    Mat4 view3D_;
    Mat4 projection3D_;
    SceneLighting lighting_;
    bool lightingShortcut_ = true;
    int drawCalls_ = 0;
    int unlitDraws_ = 0;
};

} // namespace terrabo
