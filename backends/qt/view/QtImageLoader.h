/*
 * Declares a loader that decodes files under a resource directory into RGBA8888 Images, and a
 * rasterizer that draws one line of styled text into an RGBA Image.
 */
#pragma once

#include "platform/Image.h"

#include <string>

namespace terrabo {

// Decodes resource images with QImage, into RGBA8888.
class QtImageLoader final : public ImageLoader {
  public:
    explicit QtImageLoader(std::string resourceDir) : resourceDir_(std::move(resourceDir)) {}
    std::optional<Image> load(const std::string& fileName) override;
    // Gives width and height with empty pixels; formats whose reader reports no size are decoded
    // whole to learn it.
    std::optional<Image> size(const std::string& fileName) override;
    // Gives nothing unless the file is JPEG with a known size and halvings is 1 to 3; for example,
    // 1000x600 with halvings 2 gives 250x150.
    std::optional<Image> loadReduced(const std::string& fileName, int halvings) override;
    const std::string& resourceDir() const { return resourceDir_; }

  private:
    std::string resourceDir_;
};

// Lays out one line of text with QPainter; "Arial" resolves through fontconfig.
class QtTextRasterizer final : public TextRasterizer {
  public:
    Image render(const std::string& utf8Text, const std::string& fontName, float pointSize,
                 float scale) override;
    Image renderOutlined(const std::string& utf8Text, const std::string& fontName, float pointSize,
                         float scale, float outline) override;
    // The box renderOutlined would fill, without pixels.
    Image measureOutlined(const std::string& utf8Text, const std::string& fontName, float pointSize,
                          float scale, float outline) override;
};

} // namespace terrabo
