/*
 * Works out which device pixels of a frame can differ from earlier frames. screenBounds projects a
 * box's eight corners to a padded, clipped pixel rectangle, and Fingerprint hashes what decides a
 * draw's pixels. DamageTracker takes begin, one add per draw in draw order, then finish. finish
 * pairs each draw with the last frame's draw at the same index, unites the old and new bounds of
 * every pair that differs, and pushes the result into a short history that sinceAge unites for
 * buffers several frames old.
 */
#include "engine/render/Damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace terrabo {

PixelRect PixelRect::united(const PixelRect& o) const {
    // An empty rectangle is the identity of the union, so its leftover x and y never stretch the
    // result.
    if (empty())
        return o;
    if (o.empty())
        return *this;
    const int left = std::min(x, o.x), bottom = std::min(y, o.y);
    const int right = std::max(x + width, o.x + o.width);
    const int top = std::max(y + height, o.y + o.height);
    return {left, bottom, right - left, top - bottom};
}

PixelRect PixelRect::clippedTo(int viewportWidth, int viewportHeight) const {
    const int left = std::max(x, 0), bottom = std::max(y, 0);
    const int right = std::min(x + width, viewportWidth);
    const int top = std::min(y + height, viewportHeight);
    // A rectangle entirely outside the viewport becomes the empty {0,0,0,0}.
    if (right <= left || top <= bottom)
        return {};
    return {left, bottom, right - left, top - bottom};
}

PixelRect screenBounds(const Mat4& mvp, Vec3 boxMin, Vec3 boxMax, int viewportWidth,
                       int viewportHeight) {
    const PixelRect whole{0, 0, viewportWidth, viewportHeight};
    float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 picks x, bit 1 y and bit 2 z: corner 5 is (max x, min y, max z).
        const float px = (corner & 1) ? boxMax.x : boxMin.x;
        const float py = (corner & 2) ? boxMax.y : boxMin.y;
        const float pz = (corner & 4) ? boxMax.z : boxMin.z;
        float clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] =
                mvp.at(row, 0) * px + mvp.at(row, 1) * py + mvp.at(row, 2) * pz + mvp.at(row, 3);
        // A corner at or behind the eye projects anywhere: no bound from it.
        if (!(clip[3] > 1e-6f))
            return whole;
        // NDC -1..1 to pixels: NDC x 0 in an 800-pixel viewport gives 400.
        const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(viewportWidth);
        const float y = (clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(viewportHeight);
        if (!std::isfinite(x) || !std::isfinite(y))
            return whole;
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
    }
    // Far beyond the viewport the float-to-int conversion would overflow.
    const float limit = 4.0f * static_cast<float>(std::max(viewportWidth, viewportHeight)) + 16.0f;
    left = std::clamp(left, -limit, limit), right = std::clamp(right, -limit, limit);
    bottom = std::clamp(bottom, -limit, limit), top = std::clamp(top, -limit, limit);
    // A pixel to spare for rounding in the rasteriser and filtering at edges.
    const int x0 = static_cast<int>(std::floor(left)) - 1;
    const int y0 = static_cast<int>(std::floor(bottom)) - 1;
    const int x1 = static_cast<int>(std::ceil(right)) + 1;
    const int y1 = static_cast<int>(std::ceil(top)) + 1;
    return PixelRect{x0, y0, x1 - x0, y1 - y0}.clippedTo(viewportWidth, viewportHeight);
}

Fingerprint& Fingerprint::add(const void* data, std::size_t bytes) {
    // FNV-1a: short inputs, no need for anything stronger.
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        h_ ^= p[i];
        h_ *= 1099511628211ull;
    }
    return *this;
}

void DamageTracker::begin(int viewportWidth, int viewportHeight, std::uint64_t clearFingerprint) {
    width_ = viewportWidth;
    height_ = viewportHeight;
    clear_ = clearFingerprint;
    current_.clear();
}

void DamageTracker::add(const PixelRect& bounds, std::uint64_t fingerprint) {
    current_.push_back({bounds, fingerprint});
}

PixelRect DamageTracker::finish() {
    PixelRect damage;
    // Draws pair up by index, so the same number of draws in a new order counts each moved draw as
    // changed.
    const bool comparable = valid_ && width_ == lastWidth_ && height_ == lastHeight_ &&
                            clear_ == lastClear_ && current_.size() == last_.size();
    if (!comparable) {
        damage = full();
    } else {
        for (std::size_t i = 0; i < current_.size(); ++i) {
            if (current_[i].fingerprint == last_[i].fingerprint &&
                current_[i].bounds == last_[i].bounds)
                continue;
            // Both rectangles: the old one must be redrawn to erase the draw, the new one to paint
            // it.
            damage = damage.united(current_[i].bounds).united(last_[i].bounds);
        }
    }
    // After the swap current_ holds the older list, which the next begin clears.
    std::swap(last_, current_);
    lastWidth_ = width_, lastHeight_ = height_, lastClear_ = clear_;
    valid_ = true;
    // Shifts the history one place towards older, dropping the oldest entry.
    std::move_backward(history_.begin(), history_.end() - 1, history_.end());
    history_[0] = damage;
    // A full damage leaves only this frame known, because older entries may come from another
    // viewport; otherwise the count grows up to kHistory.
    known_ = comparable ? std::min(known_ + 1, kHistory) : 1;
    return damage;
}

PixelRect DamageTracker::sinceAge(int age) const {
    // Age 0 is unknown; an age past the known frames also gets the whole viewport.
    if (age <= 0 || age > known_)
        return full();
    PixelRect region;
    // Age 2 unites the damage of the last two frames: the buffer missed both.
    for (int i = 0; i < age; ++i)
        region = region.united(history_[static_cast<std::size_t>(i)]);
    return region;
}

void DamageTracker::reset() {
    // The next finish finds nothing to compare with, so it returns the whole viewport and leaves
    // one frame known.
    valid_ = false;
    known_ = 0;
}

} // namespace terrabo
