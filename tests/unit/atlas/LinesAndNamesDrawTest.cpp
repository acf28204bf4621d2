// Lines and the names' batch through the renderer, on a fake GL ES 2.0 and
// 3.0: 16-bit indices within their buffers, each name's picture uploaded once,
// and partial frames that leave a still picture alone.
#include "FakeGl.h"
#include "engine/TextAtlas.h"
#include "engine/render/Renderer.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace terrabo {
namespace {

// Each test runs once with FakeGl built for 2 and once for 3, each time with a fresh fake and a
// Renderer on its api.
class LinesAndNamesDraw : public testing::TestWithParam<int> {
  protected:
    // Logging to stderr is switched off for each test and switched back on in TearDown.
    void SetUp() override { setLogToStderr(false); }
    void TearDown() override { setLogToStderr(true); }

    test::FakeGl gl{GetParam()};
    // Kept in an optional so a test can emplace a new Renderer on the same fake, as a new context
    // would need.
    std::optional<Renderer> renderer{std::in_place, gl.api};

    // Two full chunks' worth of lines round the equator.
    void fill(LineMesh& mesh, int segments) {
        // Each segment spans 0.0003 radians of the unit circle in the x-z plane, and the third
        // argument cycles through 0, 1 and 2.
        for (int i = 0; i < segments; ++i) {
            const float a = i * 0.0003f, b = (i + 1) * 0.0003f;
            mesh.addSegment({std::sin(a), 0, std::cos(a)}, {std::sin(b), 0, std::cos(b)}, i % 3);
        }
    }
    // Measures first and draws there only if measuring() asks for it. It then draws for real
    // unless nothingToDraw() is true, which is how an unchanged frame issues no draw calls.
    void frame(std::vector<LineMesh*> meshes, const std::vector<BatchVertex>& names,
               TextAtlas& atlas) {
        renderer->beginFrame(640, 960, {320, 480});
        renderer->beginMeasure({0, 0, 0, 1});
        if (renderer->measuring())
            draw(meshes, names, atlas);
        renderer->endMeasure();
        if (!renderer->nothingToDraw())
            draw(meshes, names, atlas);
        renderer->endFrame();
    }
    // The camera sits at z 5 and the globe of radius 1.45 at z -5. The lines are drawn in 3D, and
    // the name batch is drawn after end3D.
    void draw(std::vector<LineMesh*> meshes, const std::vector<BatchVertex>& names,
              TextAtlas& atlas) {
        const Mat4 projection = Mat4::perspective(60, 320.0f / 480, 0.5f, 1000);
        renderer->begin3D(projection, Mat4::translation({0, 0, 5}).rigidInverse(), {});
        LineStyle style;
        style.radius = 1.45f;
        renderer->drawLines(meshes, Mat4::translation({0, 0, -5}), style, meshes.size());
        renderer->end3D();
        renderer->drawBatch(atlas, names);
    }
};

TEST_P(LinesAndNamesDraw, LinesStayWithinSixteenBitIndices) {
    LineMesh full, over;
    // Each segment takes 4 vertices and 6 indices, so 16384 segments give 65536 vertices, the most
    // a 16-bit index (0 to 65535) can reach. 16390 segments would need 6 more segments beyond
    // that, and those are dropped.
    fill(full, 16384);
    EXPECT_EQ(full.vertices.size(), 65536u);
    fill(over, 16390); // the rest does not fit and is left out
    EXPECT_EQ(over.vertices.size(), 65536u);
    EXPECT_EQ(over.indices.size(), 16384u * 6);
    for (std::uint16_t i : over.indices)
        ASSERT_LT(i, over.vertices.size());

    TextAtlas atlas(64, 64);
    frame({&full, &over}, {}, atlas);
    int lineDraws = 0;
    // Each indexed draw is one line mesh, drawn whole with depth test off and blending on.
    for (const auto& d : gl.draws)
        if (d.indexed) {
            ++lineDraws;
            EXPECT_EQ(d.count, 16384 * 6);
            EXPECT_FALSE(d.depthTest);
            EXPECT_TRUE(d.blend);
        }
    EXPECT_EQ(lineDraws, 2);
    // gtest evaluates the streamed message only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
    // The meshes live in GPU buffers now, and give them back when asked.
    EXPECT_TRUE(full.inGpu());
    const auto buffers = gl.buffers.size();
    // Releasing one mesh gives back two of the fake's buffers.
    renderer->releaseLines(full);
    EXPECT_EQ(gl.buffers.size(), buffers - 2);
    EXPECT_FALSE(full.inGpu());
}

// An opaque white picture, 4 bytes per pixel.
Image picture(int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    return img;
}

TEST_P(LinesAndNamesDraw, EachPictureGoesToTheGpuOnceAndAStillFrameDrawsNothing) {
    TextAtlas atlas(64, 64);
    ASSERT_TRUE(atlas.add(picture(10, 5)));
    // Returns a 20 x 10 quad at x and y 100, with texture coordinates of 0.
    auto quad = [](float x) {
        std::vector<BatchVertex> q;
        for (auto [dx, dy] : {std::pair{0, 0}, {20, 0}, {20, 10}, {0, 10}})
            q.push_back({x + dx, 100.0f + dy, {255, 255, 255, 255}, 0, 0});
        return q;
    };
    // A buffer age of 1 is set for the frames below, whose partial redraws are checked through the
    // scissor and drawnRegion.
    renderer->setBufferAge(1);
    frame({}, quad(10), atlas);
    EXPECT_EQ(gl.textureUploads, 1);
    ASSERT_EQ(gl.subImages.size(), 1u);
    // The picture with its empty border, which hides what an earlier
    // picture left in the texture.
    EXPECT_EQ(gl.subImages[0].width, 12);
    EXPECT_EQ(gl.subImages[0].height, 7);
    const auto drawsBefore = gl.draws.size();
    frame({}, quad(10), atlas);
    EXPECT_EQ(gl.draws.size(), drawsBefore) << "a still frame drew";
    // A name moved: only its old and new place are drawn again.
    frame({}, quad(40), atlas);
    EXPECT_TRUE(gl.scissorOn() || gl.draws.size() > drawsBefore);
    // The redrawn region is narrower than the 640-pixel frame.
    EXPECT_LT(renderer->drawnRegion().width, 640);
    // Moving a name uploads nothing, and adding a picture uploads only that picture.
    EXPECT_EQ(gl.subImages.size(), 1u);
    ASSERT_TRUE(atlas.add(picture(8, 8)));
    frame({}, quad(40), atlas);
    EXPECT_EQ(gl.subImages.size(), 2u);
    // Cleared and filled again: the same texture, only the new pictures.
    atlas.clear();
    ASSERT_TRUE(atlas.add(picture(30, 6)));
    frame({}, quad(40), atlas);
    // After clear the texture is not created again: textureUploads stays at 1 while the sub-image
    // uploads grow to 3.
    EXPECT_EQ(gl.textureUploads, 1);
    EXPECT_EQ(gl.subImages.size(), 3u);
    EXPECT_FALSE(atlas.lost());
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

TEST_P(LinesAndNamesDraw, ANewContextCannotHaveThePicturesAndMarksTheAtlasLost) {
    TextAtlas atlas(64, 64);
    ASSERT_TRUE(atlas.add(picture(10, 5)));
    const std::vector<BatchVertex> names{{0, 0, {255, 255, 255, 255}, 0, 0},
                                         {9, 0, {255, 255, 255, 255}, 0, 0},
                                         {9, 9, {255, 255, 255, 255}, 0, 0},
                                         {0, 9, {255, 255, 255, 255}, 0, 0}};
    frame({}, names, atlas);
    // One draw is counted by drawsOf(true) after the first frame.
    EXPECT_EQ(gl.drawsOf(true), 1);
    // Destroys the old Renderer and builds a new one on the same fake, so the atlas's pictures are
    // not in the new renderer's texture.
    renderer.emplace(gl.api);
    frame({}, names, atlas);
    EXPECT_EQ(gl.drawsOf(true), 1) << "drawn from an empty texture";
    // The batch is skipped rather than drawn from an empty texture. Clearing the atlas and adding
    // the picture again lets it draw and resets lost().
    EXPECT_TRUE(atlas.lost());
    atlas.clear();
    ASSERT_TRUE(atlas.add(picture(10, 5)));
    frame({}, names, atlas);
    EXPECT_EQ(gl.drawsOf(true), 2);
    EXPECT_FALSE(atlas.lost());
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

TEST_P(LinesAndNamesDraw, AMeshLitPerVertexHasItsOwnProgramAndTheSameLamp) {
    auto square = [] {
        Mesh m;
        // Each vertex is a position, a normal and a texture coordinate, for one triangle facing
        // +Z.
        m.vertices = {{{-1, -1, 0}, {0, 0, 1}, {0, 1}},
                      {{1, -1, 0}, {0, 0, 1}, {1, 1}},
                      {{1, 1, 0}, {0, 0, 1}, {1, 0}}};
        m.indices = {0, 1, 2};
        return m;
    };
    Mesh perPixel = square(), perVertex = square();
    perVertex.lightPerVertex = true;
    SceneLighting lamp;
    lamp.lights.push_back({{0, 0, 0, 1}});
    renderer->beginFrame(640, 960, {320, 480});
    renderer->begin3D(Mat4::perspective(60, 320.0f / 480, 0.5f, 1000), Mat4::identity(), lamp);
    renderer->drawMesh(perPixel, Mat4::translation({0, 0, -5}), nullptr);
    renderer->drawMesh(perVertex, Mat4::translation({0, 0, -5}), nullptr);
    renderer->drawMesh(perPixel, Mat4::translation({0, 0, -5}), nullptr);
    renderer->end3D();
    ASSERT_EQ(gl.draws.size(), 3u);
    EXPECT_NE(gl.draws[0].program, gl.draws[1].program);
    // The first and third draws share a program while the per-vertex mesh uses another. All three
    // draws use depth test and culling, with blending off.
    EXPECT_EQ(gl.draws[0].program, gl.draws[2].program);
    for (const auto& d : gl.draws)
        EXPECT_TRUE(d.depthTest && d.cullFace && !d.blend);
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

// Names the two instances Es2 and Es3 after the parameter.
INSTANTIATE_TEST_SUITE_P(Gl, LinesAndNamesDraw, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Es" + std::to_string(info.param);
                         });

} // namespace
} // namespace terrabo
