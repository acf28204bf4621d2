// The text atlas packs pictures in rows and hands each one over once,
// grey and premultiplied, inside an empty border.
#include "engine/TextAtlas.h"

#include <gtest/gtest.h>

namespace terrabo {
namespace {

Image filled(int width, int height, std::uint8_t value, std::uint8_t alpha) {
    Image img;
    img.width = width;
    img.height = height;
    for (int i = 0; i < width * height; ++i)
        img.rgba.insert(img.rgba.end(), {value, value, value, alpha});
    return img;
}

TEST(TextAtlas, PacksInRowsAndRefusesWhatDoesNotFit) {
    TextAtlas atlas(32, 16);
    struct Case {
        int width, height;
        bool fits;
        int x, y;
    };
    const Case cases[] = {
        {10, 4, true, 1, 1},  // first row
        {10, 6, true, 12, 1}, // beside it, one empty pixel between
        {12, 3, true, 1, 9},  // too wide for the row's rest: a new row
        {5, 7, false, 0, 0},  // too tall for what is left below
        {31, 2, false, 0, 0}, // wider than the atlas with its border
    };
    for (const Case& c : cases) {
        const auto slot = atlas.add(filled(c.width, c.height, 255, 255));
        ASSERT_EQ(slot.has_value(), c.fits) << c.width << "x" << c.height;
        if (slot) {
            EXPECT_EQ(slot->x, c.x);
            EXPECT_EQ(slot->y, c.y);
        }
    }
    EXPECT_GT(atlas.fill(), 0.4f);
    const auto before = atlas.generation();
    atlas.clear();
    EXPECT_NE(atlas.generation(), before);
    EXPECT_EQ(atlas.fill(), 0.0f);
    EXPECT_TRUE(atlas.takePatches().empty()) << "a clear drops what was waiting";
}

TEST(TextAtlas, HandsEachPictureOverOncePremultipliedInAnEmptyBorder) {
    TextAtlas atlas(16, 16);
    ASSERT_TRUE(atlas.add(filled(2, 1, 200, 128)));
    EXPECT_TRUE(atlas.whole());
    const auto patches = atlas.takePatches();
    ASSERT_EQ(patches.size(), 1u);
    const TextAtlas::Patch& p = patches[0];
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 3);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.greyAlpha[static_cast<std::size_t>(y * p.width + x) * 2];
            const bool inside = y == 1 && (x == 1 || x == 2);
            EXPECT_EQ(px[0], inside ? 100 : 0) << x << "," << y;
            EXPECT_EQ(px[1], inside ? 128 : 0) << x << "," << y;
        }
    EXPECT_FALSE(atlas.whole()) << "a picture has left";
    EXPECT_TRUE(atlas.takePatches().empty());
}

} // namespace
} // namespace terrabo
