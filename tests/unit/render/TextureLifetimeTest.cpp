/*
 * Checks the renderer's texture cache against the fake GL. An image is uploaded once and reused
 * across draws and frames, and two images under one key get two textures. A purge frees only the
 * textures of images nobody else holds, and labels that keep making new images do not pile up
 * textures. An image whose pixel buffer is shorter than its size is refused, and destroying the
 * renderer deletes every GL object it made.
 */
#include "RendererFixture.h"

namespace terrabo::test {
namespace {

using TextureLifetime = RendererTest;

TEST_P(TextureLifetime, APictureIsUploadedOnceAndReusedEveryFrame) {
    const auto image = solidImage(8, 8);
    for (int frame = 0; frame < 3; ++frame) {
        renderer->beginFrame(640, 960, {320, 480});
        drawPicture(image);
        drawPicture(image);
    }
    EXPECT_EQ(gl.textureUploads, 1);
    // Two draws in each of three frames make six draws from the one upload.
    EXPECT_EQ(gl.drawsOf(false), 6);
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

TEST_P(TextureLifetime, TwoImagesUnderOneKeyAreTwoTexturesNotOneRedone) {
    // An image kept by a sprite past a purge, and the same file decoded afresh.
    const auto kept = solidImage(8, 8), fresh = solidImage(8, 8);
    for (int frame = 0; frame < 3; ++frame) {
        drawPicture(kept, "b1.png");
        drawPicture(fresh, "b1.png");
    }
    EXPECT_EQ(gl.textureUploads, 2);
    EXPECT_EQ(gl.textures.size(), 2u);
    // draws[0] and draws[1] come from the first frame, one for each image, so their textures must
    // differ.
    EXPECT_NE(gl.draws[0].texture, gl.draws[1].texture);
}

TEST_P(TextureLifetime, PurgeFreesTexturesOfDroppedImagesOnly) {
    const auto held = solidImage(8, 8);
    auto dropped = solidImage(4, 4);
    drawPicture(held, "held");
    drawPicture(dropped, "dropped");
    // Dropping the test's last reference leaves the image held only by the cache, so the purge may
    // free it.
    dropped.reset();

    renderer->purgeTextureCache();
    EXPECT_EQ(gl.textures.size(), 1u);
    EXPECT_EQ(renderer->cachedTextureCount(), 1u);

    drawPicture(held, "held");
    // Both uploads happened before the purge; a third would mean the held texture was deleted and
    // uploaded again.
    EXPECT_EQ(gl.textureUploads, 2) << "a held picture keeps its texture through a purge";
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

TEST_P(TextureLifetime, TexturesOfReplacedImagesDoNotPileUp) {
    // A label whose text keeps changing makes a new image each time.
    for (int text = 0; text < 50; ++text)
        drawPicture(solidImage(16, 4), "label:" + std::to_string(text));
    // Each image goes out of scope right after its draw, so at most one texture may remain.
    EXPECT_LE(gl.textures.size(), 1u);
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

TEST_P(TextureLifetime, ImageWithTooFewPixelsIsNotUploadedAndLoggedOnce) {
    auto image = std::make_shared<Image>();
    image->width = 64;
    image->height = 64;
    // 100 bytes against the 64 * 64 * 4 = 16384 that a 64 x 64 RGBA image needs.
    image->rgba.assign(100, 255);
    for (int frame = 0; frame < 3; ++frame)
        drawPicture(image);
    EXPECT_EQ(gl.textureUploads, 0);
    EXPECT_TRUE(gl.draws.empty());
    EXPECT_EQ(log.size(), 1u);
}

TEST_P(TextureLifetime, TheRendererLeavesNoGlObjectsBehind) {
    auto mesh = squareMesh();
    mesh->wantGpuBuffers = true;
    const auto image = solidImage(8, 8);
    MeshMaterial material;
    material.texture = Picture{"t", solidImage(4, 4)};
    drawPicture(image);
    draw3D(*mesh, &material);
    draw3D(*squareMesh());

    // Destroying the renderer must delete the picture's and the material's textures, the mesh's
    // GPU buffers, and all programs and shaders.
    renderer.reset();
    EXPECT_TRUE(gl.textures.empty());
    EXPECT_TRUE(gl.buffers.empty());
    EXPECT_TRUE(gl.programs.empty());
    EXPECT_TRUE(gl.shaders.empty());
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

TERRABO_ON_EACH_GL_VERSION(TextureLifetime);

} // namespace
} // namespace terrabo::test
