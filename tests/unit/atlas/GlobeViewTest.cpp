// Where places of the globe show on a 320 x 480 screen, and which face the
// camera: the home view, the globe turned to a place, and the near limit.
#include "engine3d/GlobeView.h"
#include "engine3d/AtlasData.h"

#include <gtest/gtest.h>

namespace terrabo {
namespace {

constexpr float kRadius = 1.45f;
constexpr Size kScreen{320, 480};

GlobeView viewFrom(float cameraZ, Vec3 rotation) {
    const Mat4 projection = Mat4::perspective(60, kScreen.width / kScreen.height, 0.5f, 1000);
    const Mat4 view = Mat4::translation({0, 0, cameraZ}).rigidInverse();
    const Mat4 globe = Mat4::translation({0, 0, -5}) * Mat4::rotationEuler(rotation);
    return GlobeView(projection, view, globe, kRadius, kScreen, 60);
}

TEST(GlobeView, HomeViewShowsLongitudeZeroInTheMiddle) {
    const GlobeView home = viewFrom(5, {0, 180, 0});
    struct Case {
        const char* what;
        float lat, lon;
        bool visible;
        // Where on screen, roughly: -1 left or above the middle, 1 right or below, 0 on it.
        int side, height;
    };
    const Case cases[] = {
        {"the middle", 0, 0, true, 0, 0},
        {"north", 60, 0, true, 0, -1},
        {"south", -45, 0, true, 0, 1},
        {"east", 0, 60, true, 1, 0},
        {"west", 0, -60, true, -1, 0},
        {"the far side", 0, 180, false, 0, 0},
        {"past the eastern rim", 10, 95, false, 1, 0},
    };
    for (const Case& c : cases) {
        const GlobeView::Spot s = home.project(globePoint(c.lat, c.lon));
        EXPECT_EQ(s.visible, c.visible) << c.what;
        if (!c.visible)
            continue;
        const float dx = s.point.x - 160, dy = s.point.y - 240;
        EXPECT_EQ(dx > 1 ? 1 : dx < -1 ? -1 : 0, c.side) << c.what << " at x " << s.point.x;
        EXPECT_EQ(dy > 1 ? 1 : dy < -1 ? -1 : 0, c.height) << c.what << " at y " << s.point.y;
        EXPECT_GT(s.facing, 0.0f);
    }
    // Straight on, the surface faces the eye.
    EXPECT_NEAR(home.project(globePoint(0, 0)).facing, 1.0f, 1e-5f);
}

TEST(GlobeView, TheDiscAndTheScaleFollowTheCamera) {
    // From 10 units away the globe is a disc of about 60 points round the middle.
    const GlobeView home = viewFrom(5, {0, 180, 0});
    EXPECT_NEAR(home.discCentre().x, 160, 0.01f);
    EXPECT_NEAR(home.discCentre().y, 240, 0.01f);
    EXPECT_NEAR(home.discRadius(), 60.8f, 0.5f);
    // A point on the rim seen from the eye lies on the disc's edge.
    const GlobeView::Spot rim = home.project(globePoint(0, 81.67f)); // acos(1.45 / 10)
    EXPECT_NEAR(rim.point.x - 160, home.discRadius(), 0.5f);
    EXPECT_NEAR(rim.facing, 0.0f, 0.01f);
    // One degree spans about 1.2 points there, and 19 at the near limit.
    EXPECT_NEAR(home.pointsPerDegree(), 1.23f, 0.01f);
    EXPECT_NEAR(viewFrom(-3, {0, 180, 0}).pointsPerDegree(), 19.2f, 0.1f);
}

TEST(GlobeView, AGlobeTurnedToAPlaceShowsItInTheMiddleNorthUp) {
    // Rx(lat) . Ry(180 - lon): Paris faces the camera, north up.
    const float lat = 48.8566f, lon = 2.3522f;
    const Mat4 projection = Mat4::perspective(60, kScreen.width / kScreen.height, 0.5f, 1000);
    const Mat4 view = Mat4::translation({0, 0, -3}).rigidInverse();
    const Mat4 globe =
        Mat4::translation({0, 0, -5}) * Mat4::rotationX(lat) * Mat4::rotationY(180 - lon);
    const GlobeView near(projection, view, globe, kRadius, kScreen, 60);
    const GlobeView::Spot paris = near.project(globePoint(lat, lon));
    EXPECT_TRUE(paris.visible);
    EXPECT_NEAR(paris.point.x, 160, 0.05f);
    EXPECT_NEAR(paris.point.y, 240, 0.05f);
    const GlobeView::Spot north = near.project(globePoint(lat + 2, lon));
    EXPECT_LT(north.point.y, 240 - 30);
    EXPECT_NEAR(north.point.x, 160, 0.05f);
    // Sydney is on the far side.
    EXPECT_FALSE(near.project(globePoint(-33.87f, 151.21f)).visible);
}

} // namespace
} // namespace terrabo
