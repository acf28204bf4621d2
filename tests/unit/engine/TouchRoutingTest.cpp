/*
 * Tests how the Director routes touches between menu items and touch-enabled layers. A touch that
 * begins on a visible, enabled item belongs to the menu for its whole life, matched by its id, and
 * the layer never sees any phase of it. Other touches go to the layer. The fixture builds a scene
 * with a recording layer at z 0 and a menu at z 1. The menu holds a left item with a pressed image
 * and a right item without one, and one main-loop pass runs before any touch. touch() converts
 * engine points, with y up, into view points, with y down, on the 480-high screen.
 */
#include "engine/Director.h"
#include "engine/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terrabo {
namespace {

// A layer that writes down every touch phase it receives.
class RecordingLayer : public Layer {
  public:
    // Each phase is noted once per delivery in seen, and once per touch id in fingers.
    void touchesBegan(const TouchSet& t) override { note("began", t); }
    void touchesMoved(const TouchSet& t) override { note("moved", t); }
    void touchesEnded(const TouchSet& t) override { note("ended", t); }
    void touchesCancelled(const TouchSet& t) override { note("cancelled", t); }
    std::vector<std::string> seen;
    std::vector<std::string> fingers; // phase and id of every touch
  private:
    void note(const char* phase, const TouchSet& touches) {
        seen.push_back(phase);
        for (const Touch& t : touches)
            fingers.push_back(std::string(phase) + " " + std::to_string(t.id));
    }
};

// Builds a white side x side RGBA image; the buttons use 40, giving 40-point hit areas.
std::shared_ptr<Sprite> square(float side) {
    auto image = std::make_shared<Image>();
    image->width = image->height = static_cast<int>(side);
    image->rgba.assign(static_cast<std::size_t>(side * side * 4), 255);
    return std::make_shared<Sprite>(Picture{"square", image});
}

// Two 40-point buttons side by side, centred at engine (100, 100) and (200, 100),
// in a menu over a touch-enabled layer; the screen is 320 x 480.
class TouchRoutingTest : public testing::Test {
  protected:
    void SetUp() override {
        Director::reset();
        Director::shared().setWinSize({320, 480});
        layer = std::make_shared<RecordingLayer>();
        layer->setTouchEnabled(true);
        // Only left gets a pressed sprite, and right passes nullptr; the pressed-image test relies
        // on this difference.
        left =
            std::make_shared<MenuItem>(square(40), square(40), [this] { fired.push_back("left"); });
        right =
            std::make_shared<MenuItem>(square(40), nullptr, [this] { fired.push_back("right"); });
        left->setPosition({100, 100});
        right->setPosition({200, 100});
        menu = std::make_shared<Menu>(std::vector<std::shared_ptr<MenuItem>>{left, right});
        menu->setPosition({0, 0});
        scene = std::make_shared<Scene>();
        scene->addChild(layer, 0);
        scene->addChild(menu, 1);
        Director::shared().runWithScene(scene);
        Director::shared().mainLoop(nullptr);
    }
    void TearDown() override { Director::reset(); }

    // Engine points, as the buttons are placed; touches carry view points.
    static void touch(TouchPhase phase, Vec2 enginePoint, int id = 1) {
        Touch t;
        t.id = id;
        // The y axis is flipped: engine (100, 100) becomes view (100, 380).
        t.location = {enginePoint.x, 480 - enginePoint.y};
        Director::shared().deliverTouches(phase, {t});
    }

    std::shared_ptr<RecordingLayer> layer;
    std::shared_ptr<MenuItem> left, right;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<Scene> scene;
    std::vector<std::string> fired;
};

// The first touch begins on left, wanders off to (150, 300) and comes back, so it fires left and
// the layer sees nothing. Touch 2 begins on empty space, so even though it ends over left it goes
// to the layer and fires nothing.
TEST_F(TouchRoutingTest, TouchClaimedByTheMenuNeverReachesTheLayer) {
    touch(TouchPhase::Began, {100, 100});
    EXPECT_TRUE(left->selected());
    touch(TouchPhase::Moved, {150, 300});
    touch(TouchPhase::Moved, {110, 90});
    touch(TouchPhase::Ended, {110, 90});
    EXPECT_TRUE(layer->seen.empty());
    EXPECT_EQ(fired, std::vector<std::string>{"left"});

    touch(TouchPhase::Began, {160, 300}, 2);
    touch(TouchPhase::Ended, {100, 100}, 2);
    EXPECT_EQ(layer->seen, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(fired, std::vector<std::string>{"left"}) << "an unclaimed touch fires no button";
}

// Fingers are told apart by id: one held on a button stays the button's while
// another moves on the scene.
TEST_F(TouchRoutingTest, FingersKeepTheirWayByIdWhileSeveralAreDown) {
    // The phases of ids 7 and 8 are interleaved. Only id 8's four phases reach the layer, and id 7
    // alone fires left.
    touch(TouchPhase::Began, {100, 100}, 7);
    touch(TouchPhase::Began, {160, 300}, 8);
    touch(TouchPhase::Moved, {105, 100}, 7);
    touch(TouchPhase::Moved, {170, 280}, 8);
    touch(TouchPhase::Ended, {105, 100}, 7);
    touch(TouchPhase::Moved, {180, 260}, 8);
    touch(TouchPhase::Ended, {180, 260}, 8);
    EXPECT_EQ(fired, std::vector<std::string>{"left"});
    EXPECT_EQ(layer->fingers,
              (std::vector<std::string>{"began 8", "moved 8", "moved 8", "ended 8"}));
}

TEST_F(TouchRoutingTest, ButtonFiresOnlyWhenLiftedOverIt) {
    struct Case {
        const char* what;
        std::vector<Vec2> path; // began, moves..., ended
        std::vector<std::string> fired;
    };
    // Left covers x 80 to 120 inclusive, so (120, 120) still hits it while 120.5 misses. Lifting
    // over right after starting on left fires right, so selection follows the finger across items.
    // After every case, neither item may stay selected.
    const Case cases[] = {
        {"tap", {{100, 100}, {100, 100}}, {"left"}},
        {"lifted beside it", {{100, 100}, {100, 200}, {100, 200}}, {}},
        {"off and back on", {{100, 100}, {160, 100}, {95, 105}, {95, 105}}, {"left"}},
        {"lifted over the other button", {{100, 100}, {150, 100}, {200, 100}}, {"right"}},
        {"edge of the button", {{120, 120}, {120, 120}}, {"left"}},
        {"just outside", {{120.5f, 100}, {100, 100}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fired.clear();
        touch(TouchPhase::Began, c.path.front());
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            touch(TouchPhase::Moved, c.path[i]);
        touch(TouchPhase::Ended, c.path.back());
        EXPECT_EQ(fired, c.fired);
        EXPECT_FALSE(left->selected());
        EXPECT_FALSE(right->selected());
    }
}

// Moving onto right deselects left and shows its normal sprite again, then selects right. Right
// has no pressed sprite, so its normal one stays visible. Cancelling deselects right without
// firing.
TEST_F(TouchRoutingTest, PressedImageShowsWhileTheFingerIsOnTheButton) {
    touch(TouchPhase::Began, {100, 100});
    EXPECT_FALSE(left->normalSprite()->visible());
    EXPECT_TRUE(left->pressedSprite()->visible());
    touch(TouchPhase::Moved, {200, 100});
    EXPECT_TRUE(left->normalSprite()->visible());
    EXPECT_TRUE(right->selected());
    EXPECT_TRUE(right->normalSprite()->visible()) << "no pressed image: the normal one stays";
    touch(TouchPhase::Cancelled, {200, 100});
    EXPECT_FALSE(right->selected());
    EXPECT_TRUE(fired.empty());
}

// Neither item claims anything, so all four phases, two touches of began and ended, reach the
// layer.
TEST_F(TouchRoutingTest, HiddenOrDisabledButtonsClaimNothing) {
    left->setVisible(false);
    right->setEnabled(false);
    touch(TouchPhase::Began, {100, 100});
    touch(TouchPhase::Ended, {100, 100});
    touch(TouchPhase::Began, {200, 100});
    touch(TouchPhase::Ended, {200, 100});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(layer->seen.size(), 4u);
}

// Switching touches off, or taking the layer off the scene, stops delivery; switching touches back
// on restores it.
TEST_F(TouchRoutingTest, LayerOffStageOrSwitchedOffGetsNoTouches) {
    layer->setTouchEnabled(false);
    touch(TouchPhase::Began, {160, 300});
    EXPECT_TRUE(layer->seen.empty());

    layer->setTouchEnabled(true);
    touch(TouchPhase::Began, {160, 300});
    EXPECT_EQ(layer->seen.size(), 1u);

    layer->removeFromParent();
    touch(TouchPhase::Began, {160, 300});
    EXPECT_EQ(layer->seen.size(), 1u);
}

TEST_F(TouchRoutingTest, MenuOffStageClaimsNothing) {
    menu->removeFromParent();
    touch(TouchPhase::Began, {100, 100});
    touch(TouchPhase::Ended, {100, 100});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(layer->seen, (std::vector<std::string>{"began", "ended"}));
}

// Removing the menu mid-touch deselects left. The rest of that touch still stays away from the
// layer, which never saw it begin. Once the menu is added back, a new touch with id 2 fires right.
TEST_F(TouchRoutingTest, MenuLeavingMidTouchKeepsTheRestFromTheLayerAndListensAgainOnReturn) {
    touch(TouchPhase::Began, {100, 100});
    menu->removeFromParent(false);
    EXPECT_FALSE(left->selected());
    touch(TouchPhase::Moved, {160, 300});
    touch(TouchPhase::Ended, {100, 100});
    EXPECT_TRUE(layer->seen.empty()) << "the layer never saw this touch begin";
    EXPECT_TRUE(fired.empty());

    scene->addChild(menu, 1);
    touch(TouchPhase::Began, {200, 100}, 2);
    touch(TouchPhase::Ended, {200, 100}, 2);
    EXPECT_EQ(fired, std::vector<std::string>{"right"});
}

// Takes another layer off the stage when a touch begins on it.
class RemovingLayer : public Layer {
  public:
    void touchesBegan(const TouchSet&) override {
        if (victim)
            victim->removeFromParent();
    }
    // Not owned: the scene holds the victim layer.
    Layer* victim = nullptr;
};

// The test expects remover, added first at the same z order, to handle the began phase before
// layer, and so to take layer off before layer receives anything.
TEST_F(TouchRoutingTest, LayerTakenOffByAnEarlierOneGetsNothingMore) {
    auto remover = std::make_shared<RemovingLayer>();
    remover->setTouchEnabled(true);
    remover->victim = layer.get();
    layer->removeFromParent(false);
    scene->addChild(remover, 0);
    scene->addChild(layer, 0);
    touch(TouchPhase::Began, {160, 300});
    EXPECT_TRUE(layer->seen.empty());
}

} // namespace
} // namespace terrabo
