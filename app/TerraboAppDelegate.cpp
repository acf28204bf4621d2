/*
 * Builds the app at launch: window, render view, director settings, shared context, world, overlay
 * and view controller. It then routes key, wheel and resize events to the overlay and maps
 * life-cycle calls onto the director. The context fields are set before the overlay is made
 * because the banner code reads platform and renderView from them. Handlers capture the delegate
 * or a weak overlay, and termination clears the screen handler before tearing views down.
 */
#include "app/TerraboAppDelegate.h"

#include "app/AppContext.h"
#include "app/overlay/TerraboLayer.h"
#include "app/world/TerraboWorld.h"
#include "engine/Director.h"
#include "engine3d/WorldLayer.h"

namespace terrabo {

TerraboAppDelegate::TerraboAppDelegate(Platform& platform, Director& director)
    : platform_(platform), director_(director) {}

TerraboAppDelegate::~TerraboAppDelegate() = default;

void TerraboAppDelegate::applicationDidFinishLaunching() {
    const ScreenInfo screen = platform_.mainScreen();
    const Rect bounds{0, 0, screen.bounds.width, screen.bounds.height};
    window_ = platform_.createWindow(bounds);

    // Falls back to the timer director when the display-link type is refused.
    if (!director_.setDirectorType(Director::kDisplayLink, screen.systemVersion))
        director_.setDirectorType(Director::kTimer, screen.systemVersion);

    director_.setDeviceOrientation(1);
    director_.setAnimationInterval(1.0 / 60);
    director_.setDisplayFPS(false);

    renderView_ = platform_.createRenderView(bounds, ColorFormat::RGBA8, kDepthComponent16);

    director_.setWinSize(screen.bounds);
    // Without both a window and a view nothing is attached or shown, but the world and overlay are
    // still built.
    if (window_ && renderView_) {
        platform_.attachToDirector(*renderView_);
        window_->addSubview(*renderView_);
        window_->makeKeyAndVisible();
    }

    director_.setDefaultPixelFormat(1);
    // The banner code reads platform and renderView from here. With no platform it makes no
    // banner.
    appContext().platform = &platform_;
    appContext().window = window_.get();
    appContext().renderView = renderView_.get();

    world_ = World::create<TerraboWorld>();

    auto overlay = WorldLayer::create<TerraboLayer>();
    overlay->setWorld(world_);
    // setUpAtlas looks up the world and its globe, so setWorld has to come first.
    overlay->setUpAtlas();
    world_->play();
    // Priority 0 runs before the atlas names, which are scheduled at 1 so that they follow the
    // moved world.
    overlay->scheduleUpdate(0);

    viewController_ = std::make_unique<ViewController>();
    viewController_->autorotate = false;
    // The banner was made with the overlay, before the view controller existed.
    if (overlay->bannerView)
        overlay->bannerView->setRootViewController(viewController_.get());
    viewController_->runSceneOnNode(overlay);

    // Keys and the wheel step the zoom as the buttons do.
    std::weak_ptr<TerraboLayer> layer = overlay;
    platform_.setRequestHandler([layer](UserRequest request) {
        const auto target = layer.lock();
        if (!target)
            return;
        if (request == UserRequest::ToggleAtlas)
            target->toggleAtlas();
        else
            request == UserRequest::ZoomIn ? target->zoomInAxn() : target->zoomOutAxn();
    });
    platform_.setScreenHandler([this](Size bounds) { screenDidResize(bounds); });
}

void TerraboAppDelegate::screenDidResize(Size bounds) {
    director_.setWinSize(bounds);
    if (renderView_)
        renderView_->setFrame({0, 0, bounds.width, bounds.height});
    // The overlay is only told of the new size when the running node is a TerraboLayer.
    if (auto* overlay = viewController_
                            ? dynamic_cast<TerraboLayer*>(viewController_->controlledNode())
                            : nullptr)
        overlay->screenDidResize();
}

void TerraboAppDelegate::applicationWillResignActive() {
    director_.pause();
}

void TerraboAppDelegate::applicationDidBecomeActive() {
    director_.resume();
}

void TerraboAppDelegate::applicationDidReceiveMemoryWarning() {
    director_.purgeCachedData();
    if (world_)
        world_->cleanCaches();
}

void TerraboAppDelegate::applicationWillEnterForeground() {
    director_.startAnimation();
}

void TerraboAppDelegate::applicationDidEnterBackground() {
    director_.stopAnimation();
    // Going to the background ends the process with status 0 once animation stops.
    platform_.exitProcess(0);
}

void TerraboAppDelegate::applicationWillTerminate() {
    // Cleared first, so a resize arriving during teardown cannot reach views being destroyed.
    platform_.setScreenHandler({});
    if (renderView_)
        renderView_->removeFromSuperview();
    viewController_.reset();
    // Cleared before the window is freed, so the shared context never points at a deleted window.
    appContext().window = nullptr;
    window_.reset();
    director_.end();
}

void TerraboAppDelegate::applicationSignificantTimeChange() {
    director_.setNextDeltaTimeZero(true);
}

} // namespace terrabo
