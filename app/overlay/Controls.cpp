// Building the overlay's bars and buttons, and letting them go.
#include "app/overlay/TerraboLayer.h"
#include "app/world/CommandBoard.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "platform/Log.h"

namespace terrabo {
namespace {

// Both rows keep to their edges on every screen height: the top one 25
// points below the top, the bottom one 25 points above the bottom.
constexpr float kRowInset = 25.0f;
// Recomputed from the director's current window size on each call, so a relayout after a resize
// gets the new height: a 480-point screen gives 455.
float topRow() {
    return Director::shared().winSize().height - kRowInset;
}

// A menu item with the normal sprite, a pressed sprite only when a name is given, and the action
// run on a tap.
std::shared_ptr<MenuItem> button(const char* normal, const char* pressed,
                                 std::function<void()> action) {
    return std::make_shared<MenuItem>(
        Sprite::create(normal), pressed ? Sprite::create(pressed) : nullptr, std::move(action));
}

} // namespace

void TerraboLayer::initializeContols() {
    logLine("adding sprites, buttons and other 2D objects");
    setTouchEnabled(true);
    // arr collects every text entered in this run; reading then loads the stored history into
    // placeArr.
    arr = std::make_unique<std::vector<std::string>>();
    reading();

    auto searchSprite = Sprite::create("b1.png");

    auto top = Sprite::create("buttbg.png");
    // The top bar gets the same spot that layoutTopRow gives it again after a resize.
    top->setPosition({160.0f, topRow()});
    top->setScaleY(0.5f);
    top->setScaleX(0.7f);
    addChild(top, 0);
    buttbg = top.get();

    auto bottom = Sprite::create("buttbg.png");
    // The bottom bar stays at a fixed 25 points, which is kRowInset above the bottom edge, and is
    // flipped to mirror the top one.
    bottom->setPosition({160.0f, 25.0f});
    bottom->setScaleY(0.5f);
    bottom->setScaleX(0.7f);
    addChild(bottom, 0);
    bottom->setFlipY(true);
    buttbg1 = bottom.get();

    auto headerSprite = Sprite::create("done.jpg");
    headerSprite->setPosition({160.0f, 215.0f});
    // Starts fully transparent, at z 2, above the menu at z 1.
    headerSprite->setOpacity(0);
    addChild(headerSprite, 2);
    header = headerSprite.get();

    auto zoomIn = button("Zoom In.png", "Zoom In1.png", [this] { zoomInAxn(); });
    auto zoomOut = button("Zoom Out.png", "Zoom Out1.png", [this] { zoomOutAxn(); });
    auto moreButton = button("more1.png", "more2.png", [this] { moreAxn(); });
    auto search = std::make_shared<MenuItem>(searchSprite, nullptr, [this] { serAxn(); });
    auto flag = button("blue1.png", "blue2.png", [this] { mapAxn(); });
    auto home = button("h1.png", "h2.png", [this] { homeLocAxn(); });
    // The members keep only raw pointers, while the shared pointers go to the menu and addChild.
    zoomInButton = zoomIn.get();
    zoomOutButton = zoomOut.get();
    serButt = search.get();
    flagButt = flag.get();
    homeLocButt = home.get();

    auto menu = std::make_shared<Menu>(
        std::vector<std::shared_ptr<MenuItem>>{zoomIn, zoomOut, search, moreButton, flag, home});
    // With the menu at the origin, each item's position below is in layer coordinates.
    menu->setPosition({0.0f, 0.0f});

    zoomIn->setPosition({30.0f, 25.0f});
    zoomIn->setScale(0.25f);
    zoomOut->setPosition({290.0f, 25.0f});
    zoomOut->setScale(0.25f);
    moreButton->setPosition({160.0f, 25.0f});
    moreButton->setScale(0.5f);
    // Places the search and home buttons. This has to run after their pointers are stored above,
    // because layoutTopRow skips any member that is still null.
    layoutTopRow();
    search->setScaleY(0.5f);
    search->setScaleX(0.55f);
    // The flag starts at kFlagHidden, below the screen, until a place is marked.
    flag->setPosition(kFlagHidden);
    flag->setScale(0.5f);
    home->setScale(0.3f);

    addChild(menu, 1);
    typing = true;
    callAd();
    commandBoard().spinOn = 1;
}

// Each pointer is checked, so this can run before initializeContols has set them.
void TerraboLayer::layoutTopRow() {
    const float row = topRow();
    if (buttbg)
        buttbg->setPosition({160.0f, row});
    if (serButt)
        serButt->setPosition({175.0f, row});
    if (homeLocButt)
        homeLocButt->setPosition({30.0f, row});
}

void TerraboLayer::screenDidResize() {
    resizeToScreen();
    layoutTopRow();
    // A hidden flag stays at kFlagHidden; only a shown flag follows the new centre.
    if (flagButt && flagButt->position() != kFlagHidden)
        flagButt->setPosition(flagShownPosition());
    fitPlaceLabel();
    if (webDisplayView)
        webDisplayView->setFrame(panelFrame());
    if (bannerView)
        bannerView->setFrame(bannerFrame());
}

// Releasing locationGetter ends any request still open, so no fix reaches this layer after it is
// destroyed.
TerraboLayer::~TerraboLayer() {
    arr.reset();
    placeArr.reset();
    locationGetter.reset();
}

} // namespace terrabo
