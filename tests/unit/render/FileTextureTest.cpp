// Pictures of resource files: one texture per file name, decoded only for the
// upload, mipmaps made on the CPU, sized to the screen, and made again from
// the file by a new renderer after the old one's context is gone.
#include "RendererFixture.h"
#include "engine/ImageCache.h"
#include "engine/render/Mipmaps.h"

#include <map>

namespace terrabo::test {
namespace {

// Files of a given size, each texel the same colour; counts every decode.
class FakeFiles : public ImageLoader {
  public:
    // Each entry gives a file's width and height. A name not in the map makes both load and size
    // return nullopt, so erasing an entry makes a file vanish between its picture and its upload.
    std::map<std::string, std::pair<int, int>> sizes{
        {"bg1.jpg", {2048, 2048}}, {"earth.jpg", {64, 32}}, {"b1.png", {40, 20}}};
    // Only load counts here and size does not, so a test can tell a full decode from a size query.
    std::map<std::string, int> decoded;
    std::optional<Image> load(const std::string& fileName) override {
        const auto it = sizes.find(fileName);
        if (it == sizes.end())
            return std::nullopt;
        ++decoded[fileName];
        Image image;
        image.width = it->second.first;
        image.height = it->second.second;
        // Every byte, alpha included, is 90, so all texels match. The product is taken in
        // std::size_t after the cast; for bg1.jpg that is 2048 × 2048 × 4 = 16,777,216 bytes.
        image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 90);
        return image;
    }
    // Gives width and height with an empty rgba and no decode counted. This is what lets a picture
    // hold a size and no pixels.
    std::optional<Image> size(const std::string& fileName) override {
        const auto it = sizes.find(fileName);
        if (it == sizes.end())
            return std::nullopt;
        Image image;
        image.width = it->second.first;
        image.height = it->second.second;
        return image;
    }
};

class FileTextureTest : public RendererTest {
  protected:
    // The base SetUp must run first, because the renderer used next comes from it. The pixel
    // source sends each request for a name and a halving count to the ImageCache, which reads
    // through files.
    void SetUp() override {
        RendererTest::SetUp();
        images.setLoader(&files);
        renderer->setPixelSource([this](const std::string& name, int halvings) {
            return images.pixels(name, halvings);
        });
    }
    void draw(const Picture& picture) {
        renderer->drawPicture(picture, Mat4::identity(), {10, 10}, {}, 255, false, false);
    }
    // Keeps the fake's upload order, so in a single upload of one texture, entry i is mip level i.
    std::vector<FakeGl::LevelUpload> levelsOf(GLuint texture) const {
        std::vector<FakeGl::LevelUpload> out;
        for (const auto& l : gl.levelUploads)
            if (l.texture == texture)
                out.push_back(l);
        return out;
    }

    FakeFiles files;
    ImageCache images;
};

// Two pictures of one file, drawn over three frames, give six draws but only one upload and one
// decode.
TEST_P(FileTextureTest, OneTexturePerFileAndNoPixelsKeptAfterTheUpload) {
    const Picture a = images.picture("b1.png"), b = images.picture("b1.png");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a.image->rgba.empty()) << "a picture of a file holds its size only";
    for (int frame = 0; frame < 3; ++frame) {
        draw(a);
        draw(b);
    }
    EXPECT_EQ(gl.textureUploads, 1);
    EXPECT_EQ(files.decoded["b1.png"], 1);
    ASSERT_EQ(gl.draws.size(), 6u);
    EXPECT_EQ(gl.draws[0].texture, gl.draws[1].texture);
    // The streamed message is evaluated only when the expectation fails, so front() is called only
    // on a non-empty list.
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

// Each level halves both sides and a side of 1 stays 1. For 64 × 32 that is 64×32, 32×16, 16×8,
// 8×4, 4×2, 2×1, 1×1: seven levels, with no call to the driver's own mipmap builder.
TEST_P(FileTextureTest, TheWholeMipChainIsUploadedWithoutTheDriversBuilder) {
    draw(images.picture("earth.jpg"));
    ASSERT_EQ(gl.draws.size(), 1u);
    const auto levels = levelsOf(gl.draws[0].texture);
    const std::pair<int, int> expected[] = {{64, 32}, {32, 16}, {16, 8}, {8, 4},
                                            {4, 2},   {2, 1},   {1, 1}};
    ASSERT_EQ(levels.size(), std::size(expected));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].level, static_cast<GLint>(i));
        EXPECT_EQ(std::pair(levels[i].width, levels[i].height), expected[i]) << "level " << i;
    }
    EXPECT_EQ(gl.generatedMipmaps, 0);
}

// bg1.jpg is 2048 square. At 480 the need is about 0.9 × 1.04 × 480 ≈ 449, so two halvings give
// 512, since 256 would be too few. At 960 the need is about 899, so one halving gives 1024. Going
// back to 480 keeps the 1024 copy with no upload. At 2048 the need is about 1917, so the full 2048
// is uploaded.
TEST_P(FileTextureTest, APictureOfKnownSpanIsKeptNoLargerThanTheScreenShows) {
    Picture backdrop = images.picture("bg1.jpg");
    backdrop.screenSpan = 1.04f;
    struct Case {
        int viewportHeight;
        std::optional<int> uploadedSide; // none: the copy on the GPU is kept
    };
    // 0.9 x 1.04 x height texels are enough; a bigger screen brings a finer copy.
    const Case cases[] = {{480, 512}, {960, 1024}, {480, std::nullopt}, {2048, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewportHeight);
        gl.levelUploads.clear();
        // The case's height is passed as both viewport sides, so the viewport is square.
        renderer->beginFrame(c.viewportHeight, c.viewportHeight, {320, 480});
        draw(backdrop);
        if (c.uploadedSide) {
            ASSERT_FALSE(gl.levelUploads.empty());
            EXPECT_EQ(gl.levelUploads.front().width, *c.uploadedSide);
        } else {
            EXPECT_TRUE(gl.levelUploads.empty());
        }
    }
    // After a finer copy is uploaded, only one texture is left alive.
    EXPECT_EQ(gl.textures.size(), 1u) << "coarse copies are freed";
}

// emplace destroys the old renderer and builds a new one on the same api. The picture holds only a
// size, so the new renderer has to decode the file again: two decodes and two uploads.
TEST_P(FileTextureTest, ANewRendererMakesItsTexturesAgainFromTheFile) {
    const Picture picture = images.picture("b1.png");
    draw(picture);
    // The context went away with its objects; the next one starts empty.
    renderer.emplace(gl.api);
    // The pixel source belongs to the renderer, so the new one needs it set again before it draws.
    renderer->setPixelSource(
        [this](const std::string& name, int halvings) { return images.pixels(name, halvings); });
    renderer->beginFrame(640, 960, {320, 480});
    draw(picture);
    EXPECT_EQ(files.decoded["b1.png"], 2);
    EXPECT_EQ(gl.textureUploads, 2);
    EXPECT_EQ(gl.drawsOf(false), 2);
}

// The picture is made while the file still exists. Each later upload attempt gets nullopt from
// load, yet across three frames the log gets only one entry and nothing is drawn.
TEST_P(FileTextureTest, AFileGoneBeforeItsUploadIsLoggedOnceAndNotDrawn) {
    const Picture picture = images.picture("b1.png");
    files.sizes.erase("b1.png");
    for (int frame = 0; frame < 3; ++frame)
        draw(picture);
    EXPECT_TRUE(gl.draws.empty());
    EXPECT_EQ(log.size(), 1u);
}

// What a texture looks like to the driver: each level's size and internal
// format, and whether drawing it left anything the driver refuses.
TEST(TextureRules, MipmapsOnlyWhereTheContextAllowsThemAndTheFormatIsTheFormat) {
    struct Case {
        const char* name;
        int esMajor;
        bool npotExtension;
        int width, height;
        std::size_t levels;
    };
    // On ES 2.0 without the NPOT extension, a chain is built only when both sides are powers of
    // two, so 100×100 and 192×16 get one level. Otherwise the longer side sets the count:
    // 100→50→25→12→6→3→1 is 7 levels, and 389→194→97→48→24→12→6→3→1 is 9.
    const Case cases[] = {
        {"2.0, powers of two", 2, false, 64, 32, 7},
        {"2.0, a button of other sides", 2, false, 100, 100, 1},
        {"2.0, one side a power of two", 2, false, 192, 16, 1},
        {"2.0 with GL_OES_texture_npot", 2, true, 100, 100, 7},
        {"3.0, powers of two", 3, false, 64, 32, 7},
        {"3.0, other sides", 3, false, 389, 68, 9},
    };
    // Turns log output to stderr off for the loop; it is turned back on after.
    setLogToStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGl gl(c.esMajor);
        gl.npotExtension = c.npotExtension;
        // learnFeatures runs after the extension flag is set, so the flag is part of what the fake
        // reports.
        gl.learnFeatures();
        {
            // This renderer is destroyed at the end of the scope, before the checks, so misuse
            // also covers its teardown.
            Renderer renderer(gl.api);
            renderer.beginFrame(640, 960, {320, 480});
            renderer.drawPicture(Picture{"p", solidImage(c.width, c.height)}, Mat4::identity(),
                                 {10, 10}, {}, 255, false, false);
        }
        ASSERT_EQ(gl.draws.size(), 1u);
        EXPECT_EQ(gl.levelUploads.size(), c.levels);
        for (const auto& level : gl.levelUploads)
            EXPECT_EQ(level.internalFormat, GL_RGBA) << "level " << level.level;
        EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
    }
    setLogToStderr(true);
}

// Each output texel is the mean of a 2×2 block, rounded half up: {0,1,1,1} gives 0.75→1 and
// {0,0,1,1} gives 0.5→1. For 4×2 the results are (10+20+50+60)/4=35 and (30+40+70+80)/4=55. A
// one-texel-wide column averages pairs: (200+255)/2=227.5→228.
TEST(Mipmaps, HalvingAveragesEachBlockWithRounding) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<std::uint8_t> red; // one channel per texel, row by row
        int halfWidth, halfHeight;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"2 x 2 to one", 2, 2, {0, 1, 1, 1}, 1, 1, {1}},
        {"rounds halves up", 2, 2, {0, 0, 1, 1}, 1, 1, {1}},
        {"4 x 2", 4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, {35, 55}},
        {"odd width drops the last column", 3, 2, {10, 20, 99, 30, 40, 99}, 1, 1, {25}},
        {"one column halves along its length", 1, 4, {0, 100, 200, 255}, 1, 2, {50, 228}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.width = c.width;
        image.height = c.height;
        // Each texel is red r, green 0, blue 0, alpha 255, so only the red channel carries the
        // case.
        for (std::uint8_t r : c.red)
            image.rgba.insert(image.rgba.end(), {r, 0, 0, 255});
        const Image half = halved(image);
        ASSERT_EQ(half.width, c.halfWidth);
        ASSERT_EQ(half.height, c.halfHeight);
        std::vector<std::uint8_t> red;
        for (std::size_t i = 0; i < half.rgba.size(); i += 4)
            red.push_back(half.rgba[i]);
        EXPECT_EQ(red, c.expected);
    }
}

// Gives the most halvings that keep the side at least the need. For 2048, a need of 1024 allows
// one halving, 1025 allows none, and 1 allows eleven (2048/2¹¹=1). A need of 0 or one above the
// side gives 0.
TEST(Mipmaps, HalvingsKeepAtLeastWhatIsNeeded) {
    struct Case {
        int side, needed, halvings;
    };
    const Case cases[] = {{2048, 0, 0},    {2048, 4000, 0}, {2048, 2048, 0}, {2048, 1025, 0},
                          {2048, 1024, 1}, {2048, 480, 2},  {2048, 1, 11},   {1, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(halvingsToFit(c.side, c.needed), c.halvings) << c.side << " for " << c.needed;
}

// Colour is scaled by alpha/255 and rounded: 200×128/255 ≈ 100.4→100, 100→50, 50→25. Alpha 0
// zeroes the texel, and alpha 255 leaves it as it is.
TEST(Mipmaps, PremultipliedTexelsKeepOpaqueOnesAsTheyAre) {
    Image image;
    image.width = 3;
    image.height = 1;
    image.rgba = {200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0};
    premultiplyAlpha(image);
    EXPECT_EQ(image.rgba,
              (std::vector<std::uint8_t>{200, 100, 50, 255, 100, 50, 25, 128, 0, 0, 0, 0}));
}

// TEST_P cases run only once their suite is instantiated; this macro does that for
// FileTextureTest.
TERRABO_ON_EACH_GL_VERSION(FileTextureTest);

} // namespace
} // namespace terrabo::test
