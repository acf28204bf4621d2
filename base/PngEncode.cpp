/*
 * Encodes packed 8-bit RGB as PNG bytes with libpng's simplified write API, in two passes: one to
 * learn the size, one to fill a buffer of exactly that size. Bad dimensions, a short pixel buffer
 * or any libpng failure give an empty vector.
 */
#include "base/PngEncode.h"

#include <png.h>

namespace terrabo {

std::vector<std::uint8_t> encodeRgbPng(int width, int height,
                                       const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0)
        return {};
    // Multiplied in size_t rather than int, so w * h * 3 is not computed in the narrower type.
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (rgb.size() < w * h * 3)
        return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Asked for the size first, then written: no guess at the buffer.
    png_alloc_size_t size = 0;
    // A null buffer makes libpng only report the size. Row stride 0 means packed rows of width * 3
    // bytes, and the 0 before it asks for no conversion, the input being 8-bit already.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr))
        return {};
    // The second call writes the byte count it actually used back into size.
    png.resize(size);
    return png;
}

} // namespace terrabo
