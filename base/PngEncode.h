#pragma once

#include <cstdint>
#include <vector>

namespace terrabo {

// An RGB picture (8 bits a channel, rows top to bottom) as a PNG file, the
// same bytes on every build. Empty when `rgb` holds fewer than
// width * height pixels.
std::vector<std::uint8_t> encodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace terrabo
