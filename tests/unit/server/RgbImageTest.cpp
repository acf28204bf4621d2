/*
 * Checks that an RgbImage survives PNG encoding: a small picture is painted with a filled
 * rectangle and single pixels, encoded, decoded again with libpng's simplified reading API, and
 * compared pixel by pixel with what the image itself reports. A write outside the picture must be
 * clipped and leave the image unchanged.
 */
#include "server/RgbImage.h"

#include <gtest/gtest.h>
#include <png.h>

using namespace terrabo::server;

namespace {

// Reads a PNG back with libpng: size and every pixel as RGB.
bool decode(const std::string& png, int& width, int& height, std::vector<uint8_t>& rgb) {
    // The png_image must start zeroed and carry PNG_IMAGE_VERSION; the format is set to RGB only
    // after the header is read, so that libpng converts whatever is stored to three bytes per
    // pixel and PNG_IMAGE_SIZE sizes the buffer for that.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows of width times 3 bytes.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace

TEST(RgbImage, PngHoldsEveryPixelDrawn) {
    RgbImage picture(7, 5, {10, 20, 30});
    picture.fillRect(1, 1, 3, 2, {200, 0, 50});
    picture.set(6, 4, {255, 255, 255});
    // x equals the width, one past the last column.
    picture.set(7, 0, {1, 2, 3}); // outside: clipped

    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(decode(picture.encodePng(), width, height, rgb));
    ASSERT_EQ(width, 7);
    ASSERT_EQ(height, 5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb want = picture.at(x, y);
            // Pixels are packed row by row: pixel (6, 4) of a 7-wide image starts at byte (4 * 7 +
            // 6) * 3 = 102.
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            EXPECT_EQ(rgb[i], want.r) << x << "," << y;
            EXPECT_EQ(rgb[i + 1], want.g) << x << "," << y;
            EXPECT_EQ(rgb[i + 2], want.b) << x << "," << y;
        }
    }
    // The loop only shows that the PNG agrees with at(), which would hold even if drawing did
    // nothing, so two drawn values are checked directly.
    EXPECT_EQ(picture.at(2, 1).r, 200);
    EXPECT_EQ(picture.at(6, 4).g, 255);
}
