/*
 * Tests partial redraw. screenBounds turns a box under a matrix into a pixel rectangle clipped to
 * the viewport, or the whole viewport when the box reaches behind the eye. DamageTracker compares
 * each frame's clear colour, viewport and ordered list of draws, each a bounds and a look value,
 * with the frame before. It returns the changed region and keeps a history so an older back buffer
 * can be brought up to date. The PartialFrames fixture runs the renderer as a frame is driven: a
 * measuring pass, then, only if something changed, a clear and a second pass clipped to the drawn
 * region.
 */
#include "RendererFixture.h"

#include "engine/render/Damage.h"

#include <cmath>
#include <functional>

namespace terrabo::test {
namespace {

// Points map one to one onto pixels, origin bottom left.
const Mat4 kPixels = Mat4::orthographic(0, 100, 0, 50, -1, 1);

PixelRect boundsOf(Vec3 lo, Vec3 hi) {
    // The viewport is 100×50, matching the orthographic box of kPixels.
    return screenBounds(kPixels, lo, hi, 100, 50);
}

// The box holds every pixel the rectangle touches, with at most two to spare.
void expectSnug(PixelRect bounds, PixelRect exact) {
    EXPECT_LE(bounds.x, exact.x);
    EXPECT_LE(bounds.y, exact.y);
    EXPECT_GE(bounds.x + bounds.width, exact.x + exact.width);
    EXPECT_GE(bounds.y + bounds.height, exact.y + exact.height);
    // Four spare pixels allow two on each side.
    EXPECT_LE(bounds.width, exact.width + 4);
    EXPECT_LE(bounds.height, exact.height + 4);
}

TEST(ScreenBounds, CoverTheBoxWithAPixelToSpareAndStayInTheViewport) {
    expectSnug(boundsOf({10, 20, 0}, {30, 25, 0}), {10, 20, 20, 5});
    // A box inside one pixel covers just that pixel.
    expectSnug(boundsOf({10.5f, 20.2f, 0}, {10.7f, 20.4f, 0}), {10, 20, 1, 1});
    const PixelRect clipped = boundsOf({-40, -40, 0}, {5, 5, 0});
    EXPECT_EQ(clipped.x, 0);
    EXPECT_EQ(clipped.y, 0);
    expectSnug(clipped, {0, 0, 5, 5});
    // A box wholly right of the 100-pixel viewport clips to nothing.
    EXPECT_TRUE(boundsOf({200, 10, 0}, {300, 20, 0}).empty());
}

TEST(ScreenBounds, ABoxReachingBehindTheEyeCoversEverything) {
    const Mat4 mvp = Mat4::perspective(45, 2, 0.1f, 100) * Mat4::translation({0, 0, -5});
    EXPECT_LT(screenBounds(mvp, {-1, -1, -1}, {1, 1, 1}, 100, 50).width, 100);
    // After the −5 shift, z up to 6 reaches +1 in eye space, behind the eye, so the bounds grow to
    // the whole viewport.
    EXPECT_EQ(screenBounds(mvp, {-1, -1, -1}, {1, 1, 6}, 100, 50), (PixelRect{0, 0, 100, 50}));
}

struct Draw {
    PixelRect bounds;
    // Two draws with the same bounds and look count as unchanged.
    std::uint64_t look;
};

// Begins a frame with the given viewport and clear colour, adds the draws in order, and returns
// the damage finish reports.
PixelRect frame(DamageTracker& tracker, const std::vector<Draw>& draws, std::uint64_t clear = 0,
                int width = 100, int height = 50) {
    tracker.begin(width, height, clear);
    for (const Draw& d : draws)
        tracker.add(d.bounds, d.look);
    return tracker.finish();
}

TEST(DamageTracker, OnlyChangedDrawsDamageTheirOldAndNewPlaces) {
    const PixelRect whole{0, 0, 100, 50};
    const Draw backdrop{whole, 1}, button{{0, 0, 10, 10}, 2};
    DamageTracker tracker;
    EXPECT_EQ(frame(tracker, {backdrop, button}), whole) << "the first frame is new everywhere";
    EXPECT_TRUE(frame(tracker, {backdrop, button}).empty());
    // Another draw in the button's place: both places.
    EXPECT_EQ(frame(tracker, {backdrop, {{40, 20, 10, 10}, 3}}), (PixelRect{0, 0, 50, 30}));
    // The globe turns in place: its own box.
    EXPECT_EQ(frame(tracker, {backdrop, {{40, 20, 10, 10}, 4}}), (PixelRect{40, 20, 10, 10}));
    // It moves: where it was and where it is.
    EXPECT_EQ(frame(tracker, {backdrop, {{60, 20, 10, 10}, 4}}), (PixelRect{40, 20, 30, 10}));
}

// Each case follows a frame of {a,b}. A change of draw count, clear colour or viewport, or a
// reset, damages the whole viewport; for the viewport case that is 100×60.
TEST(DamageTracker, AnythingThatCannotBeBoundedDamagesEverything) {
    const PixelRect whole{0, 0, 100, 50};
    const Draw a{{0, 0, 10, 10}, 1}, b{{20, 0, 10, 10}, 2};
    const std::vector<std::pair<const char*, std::function<PixelRect(DamageTracker&)>>> cases = {
        {"a draw more",
         [&](DamageTracker& t) {
             return frame(t, {a, b, b});
         }},
        {"a draw less", [&](DamageTracker& t) { return frame(t, {a}); }},
        {"another clear colour",
         [&](DamageTracker& t) {
             return frame(t, {a, b}, 7);
         }},
        {"another viewport",
         [&](DamageTracker& t) {
             return frame(t, {a, b}, 0, 100, 60);
         }},
        {"a reset",
         [&](DamageTracker& t) {
             t.reset();
             return frame(t, {a, b});
         }},
    };
    for (const auto& [what, next] : cases) {
        DamageTracker tracker;
        frame(tracker, {a, b});
        const PixelRect damage = next(tracker);
        const int height = what == std::string("another viewport") ? 60 : 50;
        EXPECT_EQ(damage, (PixelRect{whole.x, whole.y, whole.width, height})) << what;
    }
}

// sinceAge(n) is the union of the last n frames' damage. Frame 2 damages {0,0,10,10} and frame 3
// damages it plus {20,20,10,10}, giving {0,0,30,30}. Frame 4 repeats frame 3, so age 1 is empty
// and age 2 still covers frame 3. Age 4 reaches frame 1, which was new everywhere.
TEST(DamageTracker, AnOlderBufferIsBroughtUpToDateWithEveryFrameSince) {
    const PixelRect whole{0, 0, 100, 50};
    DamageTracker tracker;
    frame(tracker, {{{0, 0, 10, 10}, 1}});
    frame(tracker, {{{0, 0, 10, 10}, 2}});
    frame(tracker, {{{20, 20, 10, 10}, 2}});
    EXPECT_EQ(tracker.sinceAge(1), (PixelRect{0, 0, 30, 30}));
    EXPECT_EQ(tracker.sinceAge(2), (PixelRect{0, 0, 30, 30}));
    frame(tracker, {{{20, 20, 10, 10}, 2}});
    EXPECT_TRUE(tracker.sinceAge(1).empty());
    EXPECT_EQ(tracker.sinceAge(2), (PixelRect{0, 0, 30, 30}));
    EXPECT_EQ(tracker.sinceAge(0), whole) << "unknown content";
    EXPECT_EQ(tracker.sinceAge(4), whole) << "older than the first frame";
    EXPECT_EQ(tracker.sinceAge(DamageTracker::kHistory + 1), whole);
}

// Frames drawn as the director draws them: measured, then drawn clipped.
class PartialFrames : public RendererTest {
  protected:
    // The scene runs in the measuring pass only if the renderer is measuring. It runs again, after
    // a clear, only if the measure found something to draw. endFrame must leave the scissor off.
    void drawFrame(const std::function<void()>& scene) {
        gl.draws.clear();
        gl.clears = 0;
        renderer->beginFrame(640, 960, {320, 480});
        renderer->beginMeasure({0, 0, 0, 1});
        if (renderer->measuring())
            scene();
        renderer->endMeasure();
        if (!renderer->nothingToDraw()) {
            renderer->clear({0, 0, 0, 1});
            scene();
        }
        renderer->endFrame();
        EXPECT_FALSE(gl.scissorOn()) << "the clip outlives the frame";
    }
    void sprite(Vec2 at, const std::shared_ptr<const Image>& image) {
        renderer->drawPicture(Picture{"p", image}, Mat4::translation({at.x, at.y, 0}), {10, 10}, {},
                              255, false, false);
    }
    void globe(Mesh& mesh, float turn) {
        // The square sits 5 units before a 45° camera with the viewport's 640:960 aspect and is
        // turned about y.
        const Mat4 projection = Mat4::perspective(45, 640.0f / 960, 0.1f, 100);
        renderer->begin3D(projection, Mat4::translation({0, 0, -5}), {});
        renderer->drawMesh(mesh, Mat4::rotationY(turn), nullptr);
        renderer->end3D();
    }
};

TEST_P(PartialFrames, AStillSceneIsNotDrawnAgainAndATurningGlobeOnlyInItsBox) {
    // An age of 1 says the back buffer holds the last frame, which the tracker can update.
    renderer->setBufferAge(1);
    const auto image = solidImage(4, 4);
    auto mesh = squareMesh();
    mesh->wantGpuBuffers = true;
    float turn = 0;
    auto scene = [&] {
        sprite({0, 0}, image);
        globe(*mesh, turn);
    };
    drawFrame(scene);
    EXPECT_EQ(gl.draws.size(), 2u);
    EXPECT_FALSE(gl.draws[0].scissorTest) << "the first frame is drawn whole";
    EXPECT_EQ(gl.clears, 1);

    drawFrame(scene);
    EXPECT_TRUE(renderer->nothingToDraw());
    EXPECT_TRUE(gl.draws.empty());
    EXPECT_EQ(gl.clears, 0);

    turn = 10;
    drawFrame(scene);
    ASSERT_EQ(gl.draws.size(), 2u);
    EXPECT_TRUE(gl.draws[0].scissorTest && gl.draws[1].scissorTest);
    const PixelRect box = renderer->drawnRegion();
    EXPECT_EQ((PixelRect{gl.scissor.x, gl.scissor.y, gl.scissor.width, gl.scissor.height}), box);
    // At that distance the square spans about half the view's height, in the
    // middle (a little more for the corner the turn brings nearer).
    const float span = 960 / (5 * std::tan(degreesToRadians(22.5f)));
    EXPECT_NEAR(box.x + box.width / 2, 320, 8);
    EXPECT_NEAR(box.y + box.height / 2, 480, 8);
    EXPECT_GE(box.height, span);
    EXPECT_LE(box.height, span * 1.1f);
    EXPECT_TRUE(gl.misuse.empty()) << gl.misuse.front();
}

// With an age of −1 or 0 the back buffer cannot be updated, so every frame, unchanged ones
// included, is drawn whole with no scissor.
TEST_P(PartialFrames, UnknownBufferContentOrNoBookkeepingDrawsEverythingUnclipped) {
    const auto image = solidImage(4, 4);
    for (int age : {-1, 0}) {
        renderer->setBufferAge(age);
        for (int i = 0; i < 3; ++i) {
            drawFrame([&] { sprite({0, 0}, image); });
            ASSERT_EQ(gl.draws.size(), 1u) << age;
            EXPECT_FALSE(gl.draws[0].scissorTest) << age;
            EXPECT_EQ(renderer->drawnRegion(), (PixelRect{0, 0, 640, 960})) << age;
        }
    }
}

// The screen is 320 points on a 640-pixel viewport. A 10-point sprite at 0 covers pixels 0–20, and
// at 100 points it covers 200–220, so the union is {0,0,220,20}.
TEST_P(PartialFrames, AMovedPictureRedrawsWhereItWasAndWhereItIs) {
    renderer->setBufferAge(1);
    const auto image = solidImage(4, 4);
    drawFrame([&] { sprite({0, 0}, image); });
    drawFrame([&] { sprite({100, 0}, image); });
    // Points are two pixels each.
    expectSnug(renderer->frameDamage(), {0, 0, 220, 20});
    EXPECT_EQ(renderer->drawnRegion(), renderer->frameDamage());
    // Another picture in the same place is a change too.
    drawFrame([&] { sprite({100, 0}, solidImage(4, 4)); });
    // A new Image at the same place damages only its own box.
    expectSnug(renderer->frameDamage(), {200, 0, 20, 20});
}

TERRABO_ON_EACH_GL_VERSION(PartialFrames);

} // namespace
} // namespace terrabo::test
