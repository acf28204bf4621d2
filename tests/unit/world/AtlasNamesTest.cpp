// Names on the globe against a rasteriser that counts its work: names are
// placed by their measured size, and only those that win a place are drawn.
#include "WorldFixture.h"

#include "app/atlas/AtlasNames.h"
#include "tools/atlas/AtlasBuilder.h"

#include <fstream>
#include <set>

namespace terrabo {
namespace {

class CountingRasterizer : public TextRasterizer {
  public:
    Image render(const std::string& text, const std::string&, float, float) override {
        drawn.push_back(text);
        return sized(text, true);
    }
    Image measureOutlined(const std::string& text, const std::string&, float, float,
                          float) override {
        ++measured;
        return sized(text, false);
    }
    static Image sized(const std::string& text, bool pixels) {
        Image image;
        image.width = 6 * static_cast<int>(text.size());
        image.height = 12;
        if (pixels)
            image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
        return image;
    }
    std::vector<std::string> drawn;
    int measured = 0;
};

class AtlasNamesOnTheGlobe : public WorldFrames {
  protected:
    // Crowds of important names on one spot every 30 degrees round the
    // equator: whichever side faces the camera, only a few can have a place.
    void SetUp() override {
        WorldFrames::SetUp();
        std::vector<atlas::NameInput> crowd;
        for (int lon = -180; lon < 180; lon += 30)
            for (int i = 0; i < 20; ++i)
                crowd.push_back({"Land " + std::to_string(lon) + "/" + std::to_string(i), 0.1 * i,
                                 lon + 0.1 * i, 20000000u - static_cast<std::uint32_t>(i),
                                 atlasfile::NameKind::Country, 0});
        const auto bytes = atlas::buildAtlas({}, std::move(crowd));
        const std::string path = resources.path() + "/atlas.bin";
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Director::shared().setTextRasterizer(&rasterizer);
        auto node = std::make_shared<AtlasNames>(path, world->cam, world->globe, 1.45f);
        names = node.get();
        layer->addChild(node, 0);
        node->scheduleUpdate(1);
    }

    CountingRasterizer rasterizer;
    AtlasNames* names = nullptr;
};

TEST_F(AtlasNamesOnTheGlobe, OnlyTheNamesThatWinAPlaceAreDrawn) {
    std::set<std::string> shown;
    for (int i = 0; i < 240; ++i) {
        frame();
        // No renderer here, so no drawing pass: the names are laid out by hand.
        names->visit(nullptr, Mat4::identity());
        for (const AtlasNames::Drawn& d : names->drawn())
            shown.insert(d.text);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(rasterizer.measured, static_cast<int>(shown.size()));
    // Each picture drawn once, and only for a name that was shown.
    const std::set<std::string> drawn(rasterizer.drawn.begin(), rasterizer.drawn.end());
    EXPECT_EQ(drawn.size(), rasterizer.drawn.size());
    for (const std::string& text : drawn)
        EXPECT_TRUE(shown.count(text)) << text << " drawn but never shown";
}

} // namespace
} // namespace terrabo
