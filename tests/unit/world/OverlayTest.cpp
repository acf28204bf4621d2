/*
 * Drives the overlay layer over a live world through the director, as the app does, and checks the
 * control layout, the place flag and label, the zoom buttons, the location pulse and the touch
 * gestures. OverlayFixture builds everything on a screen 320 points wide with a manual clock and
 * fake text and image sources, runs one frame, then clears the log. Tests then feed touches or
 * call the layer's actions, and read the results from the shared command board, the layer's fields
 * and the world's camera. Touches use the view's convention, with y measured down from the top;
 * the layer's node positions use the engine's, with y up.
 */
#include "WorldFixture.h"

#include "app/AppContext.h"
#include "app/overlay/TerraboLayer.h"
#include "engine/Label.h"
#include "engine/Menu.h"

#include <algorithm>
#include <functional>
#include <set>

namespace terrabo {
namespace {

// Every text becomes a small white block; the texts asked for are kept.
class FakeRasterizer : public TextRasterizer {
  public:
    // Records each request as text|font|size, with the size cut to an int, and returns a block 4
    // pixels high; with charWidth 7, a 20-character text is 140 pixels wide.
    Image render(const std::string& text, const std::string& font, float size, float) override {
        requests.push_back(text + "|" + font + "|" + std::to_string(static_cast<int>(size)));
        Image image;
        image.width = charWidth > 0 ? charWidth * static_cast<int>(text.size()) : 8;
        image.height = 4;
        // Four bytes a pixel over width times 4 rows, all set to 255.
        image.rgba.assign(static_cast<std::size_t>(image.width) * 4 * 4, 255);
        return image;
    }
    std::vector<std::string> requests;
    int charWidth = 0; // pixels a character; 0: every text 8 wide
};

// Every image file decodes to a 64-point square.
class SquareImages : public ImageLoader {
  public:
    // Ignores the path, so every image the layer asks for loads, whether or not the file exists in
    // the resource directory.
    std::optional<Image> load(const std::string&) override {
        Image image;
        image.width = image.height = 64;
        image.rgba.assign(64 * 64 * 4, 200);
        return image;
    }
};

// The overlay as the app starts it, on a screen of the given height.
class OverlayFixture {
  public:
    // Resets the board, app context and director before setting up the director, so each fixture
    // starts from fresh shared state; without withImages, images can come only from the empty
    // temporary directory.
    explicit OverlayFixture(float height, bool withImages = false) {
        commandBoard() = CommandBoard{};
        appContext() = AppContext{};
        Director::reset();
        Director& director = Director::shared();
        director.setClock(&clock);
        director.setWinSize({320, height});
        director.setTextRasterizer(&rasterizer);
        if (withImages)
            director.imageCache().setLoader(&images);
        setResourceDir(resources.path());
        world = World::create<TerraboWorld>();
        overlay = WorldLayer::create<TerraboLayer>();
        overlay->setWorld(world);
        world->play();
        overlay->scheduleUpdate(0);
        controller.runSceneOnNode(overlay);
        // One frame lets the scheduled update run once; clearing the log afterwards leaves each
        // test only the lines its own actions write.
        frame();
        log.lines.clear();
    }
    // Resets the shared state again so the next fixture starts clean.
    ~OverlayFixture() {
        Director::reset();
        commandBoard() = CommandBoard{};
    }

    void frame() {
        // The clock moves one sixtieth of a second before each main loop pass, so every frame sees
        // the same step.
        clock.advance(1.0 / 60.0);
        Director::shared().mainLoop(nullptr);
    }
    // Touches in the view's convention, as the platform delivers them.
    void touch(TouchPhase phase, float x, float y, int taps = 1) {
        // Every touch() uses id 1, so its Began, Moved and Ended all belong to one finger.
        Touch t;
        t.id = 1;
        t.location = {x, y};
        t.tapCount = taps;
        Director::shared().deliverTouches(phase, {t});
    }
    // One of several fingers, told apart by id.
    void finger(TouchPhase phase, int id, float x, float y, int taps = 1) {
        Touch t;
        t.id = id;
        t.location = {x, y};
        t.tapCount = taps;
        // Each call delivers only this finger, so two fingers moving together arrive as two
        // separate deliveries.
        Director::shared().deliverTouches(phase, {t});
    }
    // Fingers 2 and 3 on a horizontal line through (160, 240), `apart` points apart.
    void pinchFingers(TouchPhase phase, float apart) {
        // Finger 2 is delivered before finger 3, so between the two calls the layer sees one
        // finger moved and the other not.
        finger(phase, 2, 160 - apart / 2, 240);
        finger(phase, 3, 160 + apart / 2, 240);
    }
    // Began and Ended at one point with the same tapCount, so no movement is seen.
    void tap(float x, float y, int taps = 1) {
        touch(TouchPhase::Began, x, y, taps);
        touch(TouchPhase::Ended, x, y, taps);
    }
    // A touch from its start through its moves to where it is lifted.
    void drag(std::vector<Vec2> path) {
        // Needs a non-empty path. The last point is delivered as a move and again as the lift; a
        // one-point path gives just Began then Ended.
        touch(TouchPhase::Began, path.front().x, path.front().y);
        for (std::size_t i = 1; i < path.size(); ++i)
            touch(TouchPhase::Moved, path[i].x, path[i].y);
        touch(TouchPhase::Ended, path.back().x, path.back().y);
    }
    // Engine point of a button to the view point a finger touches.
    Vec2 viewPointOf(const Node& node) const {
        // Flips y against the window height: on a 480 screen, a button at engine y 25 is touched
        // at view y 455.
        return {node.position().x, Director::shared().winSize().height - node.position().y};
    }
    // Counts only labels that are direct children of the overlay.
    int labelCount() const {
        int n = 0;
        for (const auto& child : overlay->children())
            n += dynamic_cast<Label*>(child.get()) != nullptr;
        return n;
    }
    Menu* menu() const {
        // Returns the first menu among the overlay's direct children, or null.
        for (const auto& child : overlay->children())
            if (auto* m = dynamic_cast<Menu*>(child.get()))
                return m;
        return nullptr;
    }
    // Sets the found place and its details as a search result would, then calls placeFlag to show
    // the flag and its label.
    void markPlace(const std::string& place, std::optional<std::string> details = {}) {
        overlay->result1 = place;
        overlay->str = std::move(details);
        overlay->placeFlag();
    }

    LogCapture log;
    TempDir resources;
    ManualClock clock;
    FakeRasterizer rasterizer;
    SquareImages images;
    ViewController controller;
    std::shared_ptr<TerraboWorld> world;
    std::shared_ptr<TerraboLayer> overlay;
};

// --- Layout

class OverlayLayout : public testing::TestWithParam<float> {};

// Runs once for each height in ScreenHeights; in this layout only the top row follows the height.
TEST_P(OverlayLayout, ControlsSitAtTheirPositionsAndScales) {
    const float height = GetParam();
    OverlayFixture app(height);
    TerraboLayer& o = *app.overlay;
    const float topRow = height - 25.0f; // 455 and 543 on the two classic phones

    Menu* menu = app.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->position(), (Vec2{0, 0}));
    // Exactly four direct children in this order: both bars, the menu, then the header; there is
    // no label until a place is marked.
    ASSERT_EQ(o.children().size(), 4u);
    EXPECT_EQ(o.children()[0].get(), o.buttbg);
    EXPECT_EQ(o.children()[1].get(), o.buttbg1);
    EXPECT_EQ(o.children()[2].get(), menu);
    EXPECT_EQ(o.children()[3].get(), o.header);
    EXPECT_EQ(menu->zOrder(), 1);
    EXPECT_EQ(o.header->zOrder(), 2);

    struct Expected {
        const char* what;
        const Node* node;
        const char* image;
        Vec2 position;
        float scaleX, scaleY;
    };
    ASSERT_EQ(menu->children().size(), 6u);
    // The more button has no field of its own, so it is taken as the menu's fourth child.
    const Node* more = menu->children()[3].get();
    // Positions are in engine points with y up; the flag at y -275 is below the screen until a
    // place is marked.
    const Expected layout[] = {
        {"top bar", o.buttbg, "buttbg.png", {160, topRow}, 0.7f, 0.5f},
        {"bottom bar", o.buttbg1, "buttbg.png", {160, 25}, 0.7f, 0.5f},
        {"header", o.header, "done.jpg", {160, 215}, 1.0f, 1.0f},
        {"zoom in", o.zoomInButton, "Zoom In.png", {30, 25}, 0.25f, 0.25f},
        {"zoom out", o.zoomOutButton, "Zoom Out.png", {290, 25}, 0.25f, 0.25f},
        {"search", o.serButt, "b1.png", {175, topRow}, 0.55f, 0.5f},
        {"more", more, "more1.png", {160, 25}, 0.5f, 0.5f},
        {"flag", o.flagButt, "blue1.png", {190, -275}, 0.5f, 0.5f},
        {"home", o.homeLocButt, "h1.png", {30, topRow}, 0.3f, 0.3f},
    };
    for (const Expected& e : layout) {
        SCOPED_TRACE(e.what);
        ASSERT_NE(e.node, nullptr);
        EXPECT_EQ(e.node->position(), e.position);
        EXPECT_EQ(e.node->scaleX(), e.scaleX);
        EXPECT_EQ(e.node->scaleY(), e.scaleY);
        const auto* sprite = dynamic_cast<const Sprite*>(e.node);
        const auto* item = dynamic_cast<const MenuItem*>(e.node);
        // A node that is not a Sprite is taken to be a MenuItem, and its normal sprite's file name
        // is compared.
        const std::string image = sprite ? sprite->fileName() : item->normalSprite()->fileName();
        EXPECT_EQ(image, e.image);
    }

    // Menu order, which is also the items' z-order.
    const Node* items[] = {o.zoomInButton, o.zoomOutButton, o.serButt,
                           more,           o.flagButt,      o.homeLocButt};
    for (int z = 0; z < 6; ++z) {
        EXPECT_EQ(menu->children()[static_cast<std::size_t>(z)].get(), items[z]);
        EXPECT_EQ(items[z]->zOrder(), z);
    }
    // Pressed images in menu order; null marks the search button, which must have no pressed
    // sprite.
    const char* pressed[] = {"Zoom In1.png", "Zoom Out1.png", nullptr,
                             "more2.png",    "blue2.png",     "h2.png"};
    for (int i = 0; i < 6; ++i) {
        const Sprite* p = static_cast<const MenuItem*>(items[i])->pressedSprite();
        if (pressed[i])
            EXPECT_EQ(p ? p->fileName() : "", pressed[i]);
        else
            EXPECT_EQ(p, nullptr) << "the search button keeps its one image";
    }

    EXPECT_TRUE(o.buttbg1->flipY());
    EXPECT_FALSE(o.buttbg->flipY());
    // The header starts fully transparent.
    EXPECT_EQ(o.header->opacity(), 0);
    EXPECT_EQ(o.label, nullptr);
    EXPECT_TRUE(o.typing);
    EXPECT_TRUE(o.touchEnabled());
    EXPECT_FALSE(o.left1 || o.right1);
    EXPECT_TRUE(o.arr && o.arr->empty());
    // Start-up leaves the spin on.
    EXPECT_EQ(commandBoard().spinOn, 1);
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, OverlayLayout,
                         testing::Values(480.0f, 568.0f, 600.0f, 640.0f, 693.0f));

// The found place ends at the view's centre; the pin's tip, 30 points left of
// and 35 below the button's centre, points at it on every height, and the
// label keeps its place beside the flag.
TEST(Overlay, FlagTipAndLabelFollowTheViewsCentre) {
    // For each height, the flag's centre is at height / 2 + 35 and the label sits 15 points right
    // of it and 5 below: at 480 the flag is at y 275 and the label at (205, 270); at 693 they are
    // at 381.5 and 376.5.
    const struct {
        float height;
        Vec2 flag, label;
    } cases[] = {
        {480, {190, 275}, {205, 270}},
        {568, {190, 319}, {205, 314}},
        {640, {190, 355}, {205, 350}},
        {693, {190, 381.5f}, {205, 376.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.height);
        OverlayFixture app(c.height);
        app.markPlace("Paris");
        EXPECT_EQ(app.overlay->flagButt->position(), c.flag);
        ASSERT_NE(app.overlay->label, nullptr);
        EXPECT_EQ(app.overlay->label->position(), c.label);
        EXPECT_EQ(c.flag.x - 30, 160.0f);
        EXPECT_EQ(c.flag.y - 35, c.height / 2) << "the tip on the centre";
    }
}

// A screen that changes size mid-run moves the top row, a shown flag and its
// label; a hidden flag stays below the screen.
TEST(Overlay, ScreenResizeLaysTheControlsOutAgain) {
    OverlayFixture app(480, true);
    app.markPlace("Paris");
    Director::shared().setWinSize({320, 640});
    // At 640, the top row moves to 640 - 25 = 615 and a shown flag to 640 / 2 + 35 = 355, with its
    // label following to (205, 350); the bottom row stays at y 25.
    app.overlay->screenDidResize();
    TerraboLayer& o = *app.overlay;
    EXPECT_EQ(o.contentSize(), (Size{320, 640}));
    for (const Node* top : {static_cast<const Node*>(o.buttbg), static_cast<const Node*>(o.serButt),
                            static_cast<const Node*>(o.homeLocButt)})
        EXPECT_EQ(top->position().y, 615.0f);
    EXPECT_EQ(o.buttbg1->position(), (Vec2{160, 25}));
    EXPECT_EQ(o.zoomInButton->position(), (Vec2{30, 25}));
    EXPECT_EQ(o.flagButt->position(), (Vec2{190, 355}));
    ASSERT_NE(o.label, nullptr);
    EXPECT_EQ(o.label->position(), (Vec2{205, 350}));
    // The top row's buttons answer where they are now drawn.
    const Vec2 home = app.viewPointOf(*o.homeLocButt);
    EXPECT_EQ(home.y, 25.0f);

    // Hiding the flag first shows that a hidden flag stays at kFlagHidden through the resize back
    // to 480, while the top row returns to y 455.
    o.zoomInAxn();
    Director::shared().setWinSize({320, 480});
    o.screenDidResize();
    EXPECT_EQ(o.flagButt->position(), TerraboLayer::kFlagHidden);
    EXPECT_EQ(o.serButt->position(), (Vec2{175, 455}));
}

TEST(Overlay, GlobeSpinsFromTheSecondFrame) {
    OverlayFixture app(480);
    // A bare Node3D is enough: the spin acts on whatever node world->globe points at.
    auto globe = std::make_shared<Node3D>("Globe");
    add3DChild(*app.world, globe);
    app.world->globe = globe.get();
    // Two frames after the fixture's own frame; the y rotation read after the second is exactly 1.
    app.frame();
    app.frame();
    EXPECT_FLOAT_EQ(globe->rotation().y, 1.0f);
}

// --- Zoom buttons, flag and label

TEST(Overlay, ZoomButtonsWriteTheBoardHideTheFlagAndRemoveTheLabel) {
    // Each case names a button by member pointer and the board cell it must raise, so both buttons
    // go through the same checks.
    struct Case {
        const char* button;
        MenuItem* TerraboLayer::*item;
        std::uint8_t CommandBoard::*cell;
        const char* logLine;
    };
    const Case cases[] = {
        {"zoom in", &TerraboLayer::zoomInButton, &CommandBoard::zoomInPending, "zoom in !!!!!"},
        {"zoom out", &TerraboLayer::zoomOutButton, &CommandBoard::zoomOutPending, "zoom out !!!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        OverlayFixture app(480, true);
        app.markPlace("Paris");
        ASSERT_EQ(app.overlay->flagButt->position(), TerraboLayer::flagShownPosition());
        ASSERT_EQ(app.labelCount(), 1);
        // Cleared so that only the button's own log line is compared.
        app.log.lines.clear();

        // The button is tapped through the director at its view point rather than by calling its
        // action.
        const Vec2 at = app.viewPointOf(*(app.overlay.get()->*c.item));
        app.tap(at.x, at.y);
        EXPECT_EQ(commandBoard().*c.cell, 1);
        EXPECT_EQ(app.overlay->flagButt->position(), TerraboLayer::kFlagHidden);
        EXPECT_EQ(app.overlay->label, nullptr);
        EXPECT_EQ(app.labelCount(), 0);
        EXPECT_EQ(app.log.lines, std::vector<std::string>{c.logLine});
    }
}

TEST(Overlay, ZoomButtonWithNoPlaceMarkedOnlyWritesTheRequest) {
    OverlayFixture app(568, true);
    // Called directly; with no place marked, the flag is already hidden and there is no label to
    // remove.
    app.overlay->zoomOutAxn();
    EXPECT_EQ(commandBoard().zoomOutPending, 1);
    EXPECT_EQ(app.overlay->flagButt->position(), TerraboLayer::kFlagHidden);
    EXPECT_EQ(app.labelCount(), 0);
    app.frame();
    // One frame takes the request, moving the camera from z 5 to 5.5.
    EXPECT_FLOAT_EQ(app.world->cam->location().z, 5.5f);
}

TEST(Overlay, TouchOnAButtonNeverReachesTheGestures) {
    OverlayFixture app(480, true);
    TerraboLayer& o = *app.overlay;
    // Sentinel values that the gesture code would overwrite on a touch it handles; the tap tests
    // show startLoc taking the landing point.
    o.startLoc = {-1, -1};
    o.typing = false;
    const Vec2 at = app.viewPointOf(*o.zoomInButton);
    // Lands on the zoom-in button, moves 80 points right (past the 50-point swipe threshold) and
    // lifts there.
    app.drag({at, {at.x + 80, at.y}, {at.x + 80, at.y}});
    EXPECT_EQ(o.startLoc, (Vec2{-1, -1}));
    EXPECT_FALSE(o.typing);
    EXPECT_FALSE(o.right1);
    EXPECT_EQ(commandBoard().swipeRightPending, 0);
    EXPECT_EQ(commandBoard().zoomInPending, 0) << "lifted beside the button";
    EXPECT_EQ(commandBoard().spinOn, 1);
}

TEST(Overlay, PlaceLabelTextFollowsTheDetailsMarker) {
    struct Case {
        std::optional<std::string> details;
        std::string shown;
        bool logsEntered;
    };
    // Only details carrying Extra%20details exactly as written, case and escape included, are
    // shown as given. A real space, another case, a broken escape, an empty string or no details
    // at all fall back to the place name, which is then logged as entered.
    const Case cases[] = {
        {"Paris%2C%20France%20Extra%20details", "Paris%2C%20France%20Extra%20details", false},
        {"Extra%20details", "Extra%20details", false},
        {"Extra details", "Paris", true},
        {"extra%20details", "Paris", true},
        {"Extra%20Details", "Paris", true},
        {"Extra%2details", "Paris", true},
        {"", "Paris", true},
        {std::nullopt, "Paris", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details.value_or("(none)"));
        OverlayFixture app(480);
        app.markPlace("Paris", c.details);
        ASSERT_NE(app.overlay->label, nullptr);
        const Label& label = *app.overlay->label;
        EXPECT_EQ(label.text(), c.shown);
        EXPECT_EQ(label.fontName(), "Arial");
        EXPECT_EQ(label.fontSize(), 14.0f);
        EXPECT_EQ(label.position(), (Vec2{205, 270}));
        EXPECT_EQ(label.color(), (Color3B{255, 0, 0}));
        EXPECT_EQ(label.zOrder(), 1);
        const auto& kids = app.overlay->children();
        // Finds a node's place in the overlay's child list, to check that the label comes right
        // after the menu.
        const auto at = [&](const Node* n) {
            return std::find_if(kids.begin(), kids.end(),
                                [n](const auto& k) { return k.get() == n; });
        };
        EXPECT_EQ(at(&label), at(app.menu()) + 1) << "drawn right above the menu";
        // placeFlag logs flag first; the entered line follows only when the place name is shown.
        std::vector<std::string> expectedLog{"flag"};
        if (c.logsEntered)
            expectedLog.push_back("entered: Paris");
        EXPECT_EQ(app.log.lines, expectedLog);
    }
}

TEST(Overlay, LongPlaceLabelsKeepClearOfThePinAndInsideTheScreen) {
    // The pin's ink ends 13 points right of its tip at x 160.
    struct Case {
        int characters; // 7 points each
        Vec2 position;
        float scale;
    };
    // At 7 points a character, 9 characters are 63 wide, so at x 205 the left edge is 173.5.
    // Twenty characters, 140 wide, would start at 135, so the label moves to 173 + 70 = 243,
    // spanning 173 to 313. Thirty characters, 210 wide, would end at 383, so the label goes under
    // the place at (160, 226). Sixty characters, 420 wide, exceed 312, so the label is scaled by
    // 312/420 to run from 4 to 316.
    const Case cases[] = {
        {5, {205, 270}, 1.0f},                       // beside the flag, as always
        {9, {205, 270}, 1.0f},                       // 63 points: still clear of the pin
        {20, {173 + 70, 270}, 1.0f},                 // starts right of the pin
        {30, {160, 275 - 35 - 14}, 1.0f},            // too wide beside it: under the place
        {60, {160, 275 - 35 - 14}, 312.0f / 420.0f}, // shrunk to the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        OverlayFixture app(480);
        app.rasterizer.charWidth = 7;
        app.markPlace(std::string(static_cast<std::size_t>(c.characters), 'x'));
        ASSERT_NE(app.overlay->label, nullptr);
        const Label& label = *app.overlay->label;
        EXPECT_EQ(label.position(), c.position);
        EXPECT_FLOAT_EQ(label.scaleX(), c.scale);
        // Edges use the scaled width; the bounds 4 and 316 leave a 4-point margin on the 320-wide
        // screen.
        const float left = label.position().x - label.contentSize().width * c.scale / 2;
        const float right = label.position().x + label.contentSize().width * c.scale / 2;
        EXPECT_GE(left, 4.0f);
        EXPECT_LE(right, 316.0f);
        if (label.position().y == 270) {
            EXPECT_GE(left, 173.0f) << "beside the flag, clear of its pin";
        }
    }
}

// A location service that answers only when told to.
class HeldLocation : public LocationService {
  public:
    // Each manager forwards only setDelegate, storing the delegate on the service; the accuracy,
    // start and stop calls do nothing, so no position or error arrives until a test calls the
    // stored delegate itself.
    std::unique_ptr<LocationManager> createManager() override {
        struct Handle : LocationManager {
            explicit Handle(HeldLocation& s) : service(s) {}
            void setDelegate(LocationManagerDelegate* d) override { service.delegate = d; }
            void setDesiredAccuracyKilometer() override {}
            void startUpdatingLocation() override {}
            void stopUpdatingLocation() override {}
            HeldLocation& service;
        };
        return std::make_unique<Handle>(*this);
    }
    LocationManagerDelegate* delegate = nullptr;
};

TEST(Overlay, HomeButtonPulsesWhileThePositionIsSought) {
    // Both outcomes must end the pulse the same way.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the service fails" : "a fix arrives");
        HeldLocation service; // outlives the overlay, whose getter holds its manager
        OverlayFixture app(480);
        MenuItem& home = *app.overlay->homeLocButt;
        app.overlay->locationGetter = std::make_unique<LocationGetter>(&service);
        app.overlay->locationGetter->setDelegate(app.overlay.get());
        app.overlay->locationGetter->startUpdates();
        std::set<int> seen;
        // Sixty frames at 1/60 s is one second of pulsing; the number of distinct opacities seen
        // shows the button is animating.
        for (int i = 0; i < 60; ++i) {
            app.frame();
            seen.insert(home.opacity());
        }
        EXPECT_GT(seen.size(), 10u) << "the opacity moves";
        EXPECT_LT(*seen.begin(), 128) << "and dims well below full";
        ASSERT_NE(service.delegate, nullptr);
        auto& manager = *app.overlay->locationGetter->locationManager();
        // Answers as the service would, passing the getter's own manager.
        if (fails)
            service.delegate->didFailWithError(manager);
        else
            service.delegate->didUpdateToLocation(manager, {48.85, 2.35}, nullptr);
        app.frame();
        // One frame after either answer, the home button is back at full opacity.
        EXPECT_EQ(home.opacity(), 255);
    }
}

TEST(Overlay, SecondPlaceFlagLeavesOneLabelWithTheSecondText) {
    OverlayFixture app(480);
    app.markPlace("Paris");
    // The second place replaces the label rather than adding one, and the flag stays shown.
    app.markPlace("12.972,77.595");
    EXPECT_EQ(app.labelCount(), 1);
    ASSERT_NE(app.overlay->label, nullptr);
    EXPECT_EQ(app.overlay->label->text(), "12.972,77.595");
    EXPECT_EQ(app.overlay->flagButt->position(), TerraboLayer::flagShownPosition());
}

// --- Gestures

TEST(OverlayGestures, SwipeNeedsMoreThanFiftyPointsSideways) {
    struct Case {
        float dx;
        std::uint8_t right, left, spinOn;
    };
    // A swipe needs strictly more than 50 points, so 50 and -50 count as taps. The drag lands at
    // view y 200, inside the tap band: without a swipe, its lift stops the spin; with one, the
    // spin stays on.
    const Case cases[] = {
        {50.0f, 0, 0, 0},  {50.5f, 1, 0, 1}, {-50.0f, 0, 0, 0},
        {-50.5f, 0, 1, 1}, {0.0f, 0, 0, 0},  {200.0f, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        OverlayFixture app(480);
        // The 60-point vertical travel does not prevent a sideways swipe.
        app.drag({{130, 200}, {130 + c.dx, 260}});
        EXPECT_EQ(commandBoard().swipeRightPending, c.right);
        EXPECT_EQ(commandBoard().swipeLeftPending, c.left);
        EXPECT_EQ(commandBoard().spinOn, c.spinOn);
        EXPECT_FALSE(app.overlay->left1 || app.overlay->right1) << "delivered and cleared";
    }
}

TEST(OverlayGestures, LastThresholdCrossingDecides) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;
        std::uint8_t right, left;
        std::vector<std::string> log;
    };
    // Each move more than 50 points left or right of the start logs a line and sets that
    // direction, clearing the other; moving back inside 50 keeps the last direction set.
    const Case cases[] = {
        {"past +50 and back", {{100, 200}, {160, 200}, {120, 200}}, 1, 0, {"good swipe  RRR"}},
        {"past +50 then -50",
         {{100, 200}, {160, 200}, {40, 200}},
         0,
         1,
         {"good swipe  RRR", "good swipe  LLLL"}},
        {"every move past it",
         {{100, 200}, {151, 200}, {152, 200}},
         1,
         0,
         {"good swipe  RRR", "good swipe  RRR"}},
        {"vertical travel", {{100, 100}, {100, 400}}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayFixture app(480);
        app.drag(c.path);
        EXPECT_EQ(commandBoard().swipeRightPending, c.right);
        EXPECT_EQ(commandBoard().swipeLeftPending, c.left);
        EXPECT_EQ(app.log.lines, c.log);
    }
}

TEST(OverlayGestures, SwipeHidesTheFlagAndLabelAtOnceAndTheRateChangesAfterTheLift) {
    OverlayFixture app(480);
    app.markPlace("Paris");
    // The spin is turned off first so that the move past 50 can be seen turning it back on.
    commandBoard().spinOn = 0;
    app.touch(TouchPhase::Began, 100, 200);
    app.touch(TouchPhase::Moved, 151, 200);
    EXPECT_EQ(commandBoard().spinOn, 1) << "the spin restarts while the finger moves";
    EXPECT_EQ(app.labelCount(), 0);
    EXPECT_EQ(app.overlay->flagButt->position(), TerraboLayer::kFlagHidden);
    // A frame before the lift leaves xFactor at 0.5: the swipe reaches the board only when the
    // finger lifts, and the world takes it on the next frame.
    app.frame();
    EXPECT_FLOAT_EQ(app.world->xFactor, 0.5f);
    app.touch(TouchPhase::Ended, 151, 200);
    app.frame();
    EXPECT_FLOAT_EQ(app.world->xFactor, 0.8f);
}

TEST(OverlayGestures, PlainTapStopsTheSpinOnlyInsideTheBand) {
    struct Case {
        float height;
        float y;
        bool stops;
    };
    // At 480 high, the band excludes both ends: 100 and 430 leave the spin on, 101 and 429 stop
    // it, and 20 lies above it. On taller screens, 431 at 568 and 550 at 600 still leave the spin
    // on.
    const Case cases[] = {
        {480, 100, false}, {480, 101, true},  {480, 429, true}, {480, 430, false},
        {480, 20, false},  {568, 431, false}, {568, 250, true}, {600, 550, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.height << " y " << c.y);
        OverlayFixture app(c.height);
        app.markPlace("Paris");
        app.tap(120, c.y);
        EXPECT_EQ(commandBoard().spinOn, c.stops ? 0 : 1);
        EXPECT_EQ(app.labelCount(), 1) << "a plain tap leaves the label";
        EXPECT_EQ(app.overlay->flagButt->position(), TerraboLayer::flagShownPosition());
        EXPECT_EQ(app.overlay->startLoc, (Vec2{120, c.y})) << "stored in the view's convention";
    }
}

TEST(OverlayGestures, TapStopsByWhereItBegan) {
    struct Case {
        Vec2 from, to;
        bool stops;
    };
    // The landing point decides: landing at 200 stops the spin even when the finger lifts at 460;
    // landing at 460 does not, even when it lifts at 200; a 20-point sideways drag from 50 is
    // neither a swipe nor a stop.
    const Case cases[] = {
        {{120, 200}, {120, 460}, true},
        {{120, 460}, {120, 200}, false},
        {{120, 50}, {140, 250}, false},
    };
    for (const Case& c : cases) {
        OverlayFixture app(480);
        app.drag({c.from, c.to});
        EXPECT_EQ(commandBoard().spinOn, c.stops ? 0 : 1) << c.from.y << " -> " << c.to.y;
    }
}

TEST(OverlayGestures, DoubleTapResetsTheViewTripleTapIsPlain) {
    struct Case {
        int taps;
        float y;
        std::uint8_t viewReset, spinOnAfter;
    };
    const Case cases[] = {
        {2, 200, 1, 0}, // reset, then its lift stops the spin in the band
        {2, 50, 1, 1},  {2, 450, 1, 1}, {3, 200, 0, 0}, {3, 50, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taps << " taps at y " << c.y);
        OverlayFixture app(480);
        app.markPlace("Paris");
        // Spin off before landing, so a double tap can be seen turning it on.
        commandBoard().spinOn = 0;
        app.touch(TouchPhase::Began, 120, c.y, c.taps);
        // The reset is raised as a second tap lands, at any height, and it also hides the flag and
        // label; three taps raise nothing.
        EXPECT_EQ(commandBoard().viewResetPending, c.viewReset);
        if (c.viewReset) {
            EXPECT_EQ(commandBoard().spinOn, 1);
            EXPECT_EQ(app.labelCount(), 0);
            EXPECT_EQ(app.overlay->flagButt->position(), TerraboLayer::kFlagHidden);
        } else {
            EXPECT_EQ(app.labelCount(), 1);
        }
        // The spin is set on again so that the lift's own stop can be told apart from the landing.
        commandBoard().spinOn = 1;
        app.touch(TouchPhase::Ended, 120, c.y, c.taps);
        EXPECT_EQ(commandBoard().spinOn, c.spinOnAfter);
    }
}

TEST(OverlayGestures, CancelledSwipeIsDeliveredByTheNextTouch) {
    OverlayFixture app(480);
    app.touch(TouchPhase::Began, 100, 200);
    app.touch(TouchPhase::Moved, 40, 200);
    // Cancelled keeps left1 set but writes nothing to the board.
    app.touch(TouchPhase::Cancelled, 40, 200);
    EXPECT_TRUE(app.overlay->left1);
    EXPECT_EQ(commandBoard().swipeLeftPending, 0);

    app.tap(120, 250); // in the band, yet no stop
    // The next touch delivers the held swipe at its lift and clears left1.
    EXPECT_EQ(commandBoard().swipeLeftPending, 1);
    EXPECT_EQ(commandBoard().spinOn, 1);
    EXPECT_FALSE(app.overlay->left1);
}

// --- Two fingers

// The camera's height over the globe's near surface (z = -3.55) shrinks by the
// fingers' span ratio; the buttons' near limit and the far one hold, unless the
// camera stood beyond them already.
TEST(OverlayPinch, SpanRatioZoomsTheCameraWithinTheLimits) {
    struct Case {
        const char* what;
        float camera;
        std::vector<float> spans; // landing, then each move, with a frame after each
        float expected;
    };
    // Camera z 5 is 8.55 above -3.55. Doubling the span halves that to 4.275 (z 0.725); halving
    // the span doubles it to 17.1 (z 13.55); ten times the span gives 0.855 (z -2.695). A
    // twentyfold spread would pass -3 and stops there, and from there a halving of the span
    // doubles the height, 0.55 to 1.1 (z -2.45). From 50, spreading halves 53.55 (z 23.225). A
    // landing span of 0 still zooms, here halving the height.
    const Case cases[] = {
        {"apart, twice as far", 5, {100, 150, 200}, 0.725f},
        {"together, half as far", 5, {200, 150, 100}, 13.55f},
        {"out and back", 5, {100, 300, 100}, 5},
        {"ten times", 5, {50, 500}, -2.695f},
        {"stops at the near limit", 5, {20, 400}, -3},
        {"and stays there", 5, {20, 400, 500}, -3},
        {"pulls back from the near limit at once", 5, {20, 400, 200}, -2.45f},
        {"stops at the far limit", 5, {400, 20}, 31.4f},
        {"beyond the far limit, out stays", 50, {100, 50}, 50},
        {"beyond the far limit, in zooms", 50, {100, 200}, 23.225f},
        {"in front of the near limit, in stays", -3.1f, {100, 200}, -3.1f},
        {"fingers landing together", 5, {0, 20}, 5 + (-8.55f * 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayFixture app(480);
        app.world->cam->setLocation({0, 0, c.camera});
        // The landing span is the reference, so the frame after landing must leave the camera
        // where it was.
        app.pinchFingers(TouchPhase::Began, c.spans.front());
        app.frame();
        EXPECT_FLOAT_EQ(app.world->cam->location().z, c.camera) << "no jump as the fingers land";
        for (std::size_t i = 1; i < c.spans.size(); ++i) {
            app.pinchFingers(TouchPhase::Moved, c.spans[i]);
            app.frame();
        }
        // Three frames after the lift check that the camera holds its place and that pinchZoom on
        // the board is back to 0.
        app.pinchFingers(TouchPhase::Ended, c.spans.back());
        for (int i = 0; i < 3; ++i)
            app.frame();
        EXPECT_NEAR(app.world->cam->location().z, c.expected, 1e-4) << "the zoom stays";
        EXPECT_EQ(commandBoard().pinchZoom, 0.0f);
    }
}

// A pinch is never also a swipe, a tap or a double tap; the spin goes on as
// with the zoom buttons.
TEST(OverlayPinch, SecondFingerTakesTheFirstFingersGestureBack) {
    // Finger 2 lands at x from and moves to x to on one line; both cases used move 140 points.
    const auto swipe = [](float from, float to) {
        return [from, to](OverlayFixture& a) {
            a.finger(TouchPhase::Began, 2, from, 240);
            a.finger(TouchPhase::Moved, 2, to, 240);
        };
    };
    // Finger 2 lands mid-screen, inside the tap band, with the given tap count.
    const auto land = [](int taps) {
        return [taps](OverlayFixture& a) { a.finger(TouchPhase::Began, 2, 160, 240, taps); };
    };
    struct Case {
        const char* what;
        std::function<void(OverlayFixture&)> first; // the first finger, before the second lands
        std::uint8_t spinOnBefore, spinOnAfter;
        std::uint8_t viewReset;
    };
    const Case cases[] = {
        {"tap in the band", land(1), 1, 1, 0},
        {"tap in the band, spin off", land(1), 0, 0, 0},
        {"swipe right", swipe(60, 200), 1, 1, 0},
        {"swipe left", swipe(200, 60), 1, 1, 0},
        // The swipe had started the spin while the finger moved.
        {"swipe right, spin off", swipe(60, 200), 0, 0, 0},
        {"swipe left, spin off", swipe(200, 60), 0, 0, 0},
        // The reset came as the finger landed and stays; what is left of
        // it, the stop at its lift, is not.
        {"double tap in the band", land(2), 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayFixture app(480);
        commandBoard().spinOn = c.spinOnBefore;
        // Finger 2's gesture, then finger 3 lands, moves and lifts, then finger 2 moves and lifts
        // alone; that lift, inside the band, must neither stop the spin nor deliver a swipe.
        c.first(app);
        app.finger(TouchPhase::Began, 3, 250, 300);
        app.finger(TouchPhase::Moved, 3, 260, 320);
        app.finger(TouchPhase::Ended, 3, 260, 320);
        app.finger(TouchPhase::Moved, 2, 40, 250); // one finger left: still the pinch
        app.finger(TouchPhase::Ended, 2, 40, 250);
        EXPECT_EQ(commandBoard().spinOn, c.spinOnAfter);
        EXPECT_EQ(commandBoard().swipeLeftPending, 0);
        EXPECT_EQ(commandBoard().swipeRightPending, 0);
        EXPECT_FALSE(app.overlay->left1);
        EXPECT_FALSE(app.overlay->right1);
        EXPECT_EQ(commandBoard().viewResetPending, c.viewReset);
        // No frame has run since the pinch, so its value is still on the board.
        EXPECT_NE(commandBoard().pinchZoom, 0.0f);
        EXPECT_NE(std::find(app.log.lines.begin(), app.log.lines.end(), "pinch"),
                  app.log.lines.end());

        // The next finger on its own is a tap again.
        commandBoard().spinOn = 1;
        // A new touch in the band stops the spin again, so the pinch's hold ends with its last
        // finger.
        app.tap(160, 240);
        EXPECT_EQ(commandBoard().spinOn, 0);
    }
}

TEST(OverlayPinch, FingersLandingTogetherMakeNoDoubleTap) {
    OverlayFixture app(480);
    Touch a, b;
    a.id = 2;
    a.location = {100, 240};
    a.tapCount = 2;
    b.id = 3;
    b.location = {220, 240};
    // Both fingers come in one delivery; finger 2's tapCount of 2 raises no reset, and the lift at
    // y 240, inside the band, does not stop the spin.
    Director::shared().deliverTouches(TouchPhase::Began, {a, b});
    EXPECT_EQ(commandBoard().viewResetPending, 0);
    Director::shared().deliverTouches(TouchPhase::Ended, {a, b});
    EXPECT_EQ(commandBoard().spinOn, 1);
}

// A swipe cancelled before the pinch stays for the next single touch, as it would have.
TEST(OverlayPinch, CancelledSwipeOutlivesAPinch) {
    OverlayFixture app(480);
    app.touch(TouchPhase::Began, 100, 200);
    app.touch(TouchPhase::Moved, 200, 200);
    app.touch(TouchPhase::Cancelled, 200, 200);
    app.pinchFingers(TouchPhase::Began, 100);
    app.pinchFingers(TouchPhase::Moved, 150);
    app.pinchFingers(TouchPhase::Ended, 150);
    // The held right swipe survives the pinch and is delivered only by the next single tap.
    EXPECT_TRUE(app.overlay->right1);
    EXPECT_EQ(commandBoard().swipeRightPending, 0);
    app.tap(160, 240);
    EXPECT_EQ(commandBoard().swipeRightPending, 1);
}

TEST(OverlayPinch, ZoomingHidesTheFlagAndLabelAsTheButtonsDo) {
    OverlayFixture app(480);
    app.markPlace("Paris");
    // The flag and label go on the first move that changes the span, not on landing.
    app.pinchFingers(TouchPhase::Began, 100);
    EXPECT_EQ(app.labelCount(), 1) << "landing zooms nothing";
    app.pinchFingers(TouchPhase::Moved, 120);
    EXPECT_EQ(app.labelCount(), 0);
    EXPECT_EQ(app.overlay->flagButt->position(), TerraboLayer::kFlagHidden);
    app.pinchFingers(TouchPhase::Ended, 120);
}

// A lost end (the window system never told) does not leave a finger down for good.
TEST(OverlayPinch, FingerLandingAgainWithoutItsEndIsANewOne) {
    OverlayFixture app(480);
    // A second Began for id 2 with no end in between; the single Ended then reads as a tap in the
    // band.
    app.finger(TouchPhase::Began, 2, 160, 240);
    app.finger(TouchPhase::Began, 2, 160, 240);
    app.finger(TouchPhase::Ended, 2, 160, 240);
    EXPECT_EQ(commandBoard().spinOn, 0) << "a tap";
}

} // namespace
} // namespace terrabo
