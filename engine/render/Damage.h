#pragma once

#include "engine/math/Mat4.h"

#include <array>
#include <cstdint>
#include <vector>

namespace terrabo {

// A rectangle of device pixels, origin at the bottom left as GL counts them.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    PixelRect united(const PixelRect& o) const;
    PixelRect clippedTo(int viewportWidth, int viewportHeight) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The pixels that a box in model space can cover once mapped by `mvp` into a
// viewport, with a pixel to spare on every side; the whole viewport when any
// corner lies on or behind the eye.
PixelRect screenBounds(const Mat4& mvp, Vec3 boxMin, Vec3 boxMax, int viewportWidth,
                       int viewportHeight);

// Order-sensitive hash of everything that decides a draw's pixels.
class Fingerprint {
  public:
    Fingerprint& add(const void* data, std::size_t bytes);
    template <class T> Fingerprint& add(const T& value) { return add(&value, sizeof value); }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// Compares the draws of a frame with those of the frame before and says which
// pixels can differ: the old and new bounds of every draw that changed. A
// frame whose list of draws changed shape, or whose viewport or clear colour
// changed, is damaged everywhere. It also keeps the last few frames' damage,
// so that a buffer last drawn several frames ago can be brought up to date.
class DamageTracker {
  public:
    static constexpr int kHistory = 4;

    void begin(int viewportWidth, int viewportHeight, std::uint64_t clearFingerprint);
    void add(const PixelRect& bounds, std::uint64_t fingerprint);
    // The pixels changed since the last frame; the whole viewport after reset().
    PixelRect finish();
    // The pixels to draw into a buffer that holds the frame `age` frames
    // back (1: the last one); the whole viewport when the age is unknown (0)
    // or longer than the history.
    PixelRect sinceAge(int age) const;
    // Forget the last frame: the next one is damaged everywhere.
    void reset();

  private:
    struct Draw {
        PixelRect bounds;
        std::uint64_t fingerprint = 0;
    };
    PixelRect full() const { return {0, 0, width_, height_}; }

    std::vector<Draw> last_, current_;
    int width_ = 0, height_ = 0;
    std::uint64_t clear_ = 0;
    bool valid_ = false;
    // Damage of the newest frames, newest first; `known_` of them are real.
    std::array<PixelRect, kHistory> history_{};
    int known_ = 0;
    int lastWidth_ = -1, lastHeight_ = -1;
    std::uint64_t lastClear_ = 0;
};

} // namespace terrabo
