// The house-ad banner, made once at start-up.
#include "app/AppContext.h"
#include "app/overlay/TerraboLayer.h"
#include "engine/Director.h"
#include "platform/Platform.h"

namespace terrabo {
namespace {
constexpr float kBannerWidth = 320.0f;
constexpr float kBannerHeight = 50.0f;
constexpr const char* kAdUnitId = "terrabo2026ads1";
} // namespace

// A tablet's banner lies along the bottom edge; a phone's 50 points below the top.
Rect TerraboLayer::bannerFrame() const {
    const AppContext& app = appContext();
    if (!app.platform)
        return {0.0f, 50.0f, kBannerWidth, kBannerHeight};
    const ScreenInfo screen = app.platform->mainScreen();
    const bool tablet = screen.model == "iPad" || screen.model == "iPad Simulator";
    const float h = kBannerHeight;
    return tablet ? Rect{0.0f, screen.bounds.height - 50.0f, screen.bounds.width, h}
                  : Rect{0.0f, 50.0f, kBannerWidth, h};
}

void TerraboLayer::callAd() {
    AppContext& app = appContext();
    if (!app.platform)
        return;
    auto banner = app.platform->createBannerView(bannerFrame(), app.adsBase);
    banner->setAdUnitID(kAdUnitId);
    // The engine's view controller, made later in the launch, is handed over then.
    banner->setRootViewController(nullptr);
    // The house ad advertises the maker's other apps: a tap opens their page.
    banner->setTapHandler([this] { moreAxn(); });
    if (app.renderView)
        app.renderView->addSubview(*banner);
    banner->loadRequest();
    bannerView = std::move(banner);
}

} // namespace terrabo
