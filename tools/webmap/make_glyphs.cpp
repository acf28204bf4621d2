// Signed-distance glyphs for the web map's labels, made at build time from a
// font the system has, so the map needs no font from anywhere at run time.
//
//   make_glyphs FONT_FILE STACK_NAME OUT_DIR
//
// Writes OUT_DIR/STACK_NAME/START-END.pbf for every block of 256 code points,
// empty where the font has nothing, in the protocol-buffer layout the map
// library reads: glyphs { stacks { name, range, glyphs { id, bitmap, width,
// height, left, top, advance } } }.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 24;        // pixels; the map library scales from this
constexpr int kBuffer = 3;       // pixels around each bitmap, as the library expects
constexpr double kRadius = 8;    // distance, in pixels, spread over the byte range
constexpr double kCutoff = 0.25; // where the outline falls: byte 191
constexpr double kFar = 1e20;

// Protocol-buffer writing: only varints and length-delimited fields.
void varint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}
void uintField(std::string& out, int field, uint64_t value) {
    varint(out, static_cast<uint64_t>(field) << 3);
    varint(out, value);
}
void sintField(std::string& out, int field, int64_t value) {
    uintField(out, field, static_cast<uint64_t>((value << 1) ^ (value >> 63)));
}
void bytesField(std::string& out, int field, const std::string& bytes) {
    varint(out, (static_cast<uint64_t>(field) << 3) | 2);
    varint(out, bytes.size());
    out += bytes;
}

// Squared Euclidean distance transform along one row or column
// (Felzenszwalb and Huttenlocher's lower envelope of parabolas).
void transform1d(std::vector<double>& grid, size_t offset, size_t stride, int length,
                 std::vector<double>& f, std::vector<int>& v, std::vector<double>& z) {
    for (int q = 0; q < length; ++q)
        f[q] = grid[offset + q * stride];
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1, k = 0; q < length; ++q) {
        double s = 0;
        do {
            const int r = v[k];
            s = (f[q] - f[r] + double(q) * q - double(r) * r) / (q - r) / 2;
        } while (s <= z[k] && --k > -1);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    for (int q = 0, k = 0; q < length; ++q) {
        while (z[k + 1] < q)
            ++k;
        const int r = v[k];
        grid[offset + q * stride] = f[r] + double(q - r) * (q - r);
    }
}

void transform2d(std::vector<double>& grid, int width, int height) {
    const int longest = std::max(width, height);
    std::vector<double> f(longest), z(longest + 1);
    std::vector<int> v(longest);
    for (int x = 0; x < width; ++x)
        transform1d(grid, x, width, height, f, v, z);
    for (int y = 0; y < height; ++y)
        transform1d(grid, size_t(y) * width, 1, width, f, v, z);
}

// The coverage bitmap, `width` x `height`, to a field of (width + 2 buffer)
// x (height + 2 buffer) bytes. Partly covered pixels place the outline
// inside the pixel, which keeps small text from looking jagged.
std::string distanceField(const unsigned char* coverage, int pitch, int width, int height) {
    const int w = width + 2 * kBuffer, h = height + 2 * kBuffer;
    std::vector<double> outer(size_t(w) * h, kFar), inner(size_t(w) * h, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double a = coverage[y * pitch + x] / 255.0;
            const size_t i = size_t(y + kBuffer) * w + x + kBuffer;
            if (a >= 1) {
                outer[i] = 0;
                inner[i] = kFar;
            } else if (a > 0) {
                const double d = 0.5 - a;
                outer[i] = d > 0 ? d * d : 0;
                inner[i] = d < 0 ? d * d : 0;
            }
        }
    transform2d(outer, w, h);
    transform2d(inner, w, h);
    std::string out(size_t(w) * h, '\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const double distance = std::sqrt(outer[i]) - std::sqrt(inner[i]);
        const double value = std::round(255 - 255 * (distance / kRadius + kCutoff));
        // Through unsigned char: a double of 128 or more has no char value.
        out[i] = static_cast<char>(static_cast<unsigned char>(std::clamp(value, 0.0, 255.0)));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_glyphs FONT_FILE STACK_NAME OUT_DIR\n", stderr);
        return 2;
    }
    const std::string stack = argv[2];
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, kSize)) {
        std::fprintf(stderr, "make_glyphs: cannot read %s\n", argv[1]);
        return 1;
    }
    const long ascender = face->size->metrics.ascender >> 6;
    const std::filesystem::path dir = std::filesystem::path(argv[3]) / stack;
    std::filesystem::create_directories(dir);
    size_t glyphCount = 0;
    for (uint32_t start = 0; start < 65536; start += 256) {
        const std::string range = std::to_string(start) + "-" + std::to_string(start + 255);
        std::string stackMessage;
        bytesField(stackMessage, 1, stack);
        bytesField(stackMessage, 2, range);
        for (uint32_t code = start; code < start + 256; ++code) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER))
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            std::string glyph;
            uintField(glyph, 1, code);
            if (bitmap.width > 0 && bitmap.rows > 0)
                bytesField(glyph, 2,
                           distanceField(bitmap.buffer, bitmap.pitch, int(bitmap.width),
                                         int(bitmap.rows)));
            uintField(glyph, 3, bitmap.width);
            uintField(glyph, 4, bitmap.rows);
            sintField(glyph, 5, slot->bitmap_left);
            // Measured from the ascender, as the map library lays lines out.
            sintField(glyph, 6, slot->bitmap_top - ascender);
            uintField(glyph, 7, static_cast<uint64_t>(std::lround(slot->advance.x / 64.0)));
            bytesField(stackMessage, 3, glyph);
            ++glyphCount;
        }
        std::string file;
        bytesField(file, 1, stackMessage);
        std::ofstream out(dir / (range + ".pbf"), std::ios::binary);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out) {
            std::fprintf(stderr, "make_glyphs: cannot write %s\n", (dir / range).c_str());
            return 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::printf("make_glyphs: %zu glyphs of %s\n", glyphCount, stack.c_str());
    return 0;
}
