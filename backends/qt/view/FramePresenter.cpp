/*
 * Picks once per GL context how frames reach the screen. It attaches a BackBuffer to the context
 * and checks its abilities in a fixed order: copying a region first, then buffer age, else whole
 * swaps. The buffer is then wrapped in the matching presenter, and the way taken is logged. Only
 * RegionCopy can show regions, and WholeSwap always reports an unknown window age.
 */
#include "backends/qt/view/FramePresenter.h"

#include <QtGlobal>

namespace terrabo {
namespace {

class RegionCopy final : public FramePresenter {
  public:
    explicit RegionCopy(const BackBuffer& buffer) : FramePresenter(buffer) {}
    const char* way() const override { return "only what changed, shown by copying that region"; }
    bool showsRegions() const override { return true; }
    void showRegion(int x, int y, int width, int height) const override {
        buffer_.presentRegion(x, y, width, height);
    }
};

class AgedSwap final : public FramePresenter {
  public:
    explicit AgedSwap(const BackBuffer& buffer) : FramePresenter(buffer) {}
    const char* way() const override { return "only what changed since the buffer's last frame"; }
};

class WholeSwap final : public FramePresenter {
  public:
    explicit WholeSwap(const BackBuffer& buffer) : FramePresenter(buffer) {}
    const char* way() const override { return "whole, the window system keeps no buffer"; }

  protected:
    // Age 0 means unknown, so bufferAge stays 0 after each swap and every swapped frame is drawn
    // whole; only a frame kept without a swap reports 1.
    int windowBufferAge() const override { return 0; }
};

} // namespace

std::unique_ptr<FramePresenter> FramePresenter::choose(QOpenGLContext* context) {
    BackBuffer buffer;
    buffer.attach(context);
    std::unique_ptr<FramePresenter> presenter;
    // Region copy wins even when the buffer age is also known, because it never swaps the back
    // buffer away.
    if (buffer.canPresentRegion())
        presenter = std::make_unique<RegionCopy>(buffer);
    else if (buffer.knowsAge())
        presenter = std::make_unique<AgedSwap>(buffer);
    else
        presenter = std::make_unique<WholeSwap>(buffer);
    qInfo("frames: %s", presenter->way());
    return presenter;
}

} // namespace terrabo
