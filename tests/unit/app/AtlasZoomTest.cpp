// What the globe shows at a zoom: the level of its lines from the camera's
// distance, and which names are worth their room.
#include "app/atlas/AtlasNames.h"
#include "engine3d/GlobeView.h"

#include <gtest/gtest.h>

namespace terrabo {
namespace {
using atlasfile::NameKind;

// Returns pointsPerDegree for a 60-degree view of a globe of radius 1.45 centred at z = -5, with
// the camera placed at cameraZ on the same axis. At cameraZ 5 the centre is 10 units away, and at
// -3 it is 2 units away. The width stays 320, so only the height changes the aspect.
float pointsPerDegreeAt(float cameraZ, float screenHeight) {
    const Mat4 projection = Mat4::perspective(60, 320.0f / screenHeight, 0.5f, 1000);
    return GlobeView(projection, Mat4::translation({0, 0, cameraZ}).rigidInverse(),
                     Mat4::translation({0, 0, -5}), 1.45f, {320, screenHeight}, 60)
        .pointsPerDegree();
}

// At the same camera a taller screen gives more points per degree: z 5 reaches level 1 at 640 but
// stays at 0 at 480. Level 4 is reached by -2.5 and holds at -3 on either screen.
TEST(AtlasZoom, LinesGetFinerAsTheCameraNears) {
    struct Case {
        float cameraZ;
        float screenHeight;
        int level;
    };
    const Case cases[] = {
        {5, 480, 0},  {10, 480, 0}, {5, 640, 1},     {2, 480, 1},  {0, 480, 2},
        {-1, 480, 2}, {-2, 480, 3}, {-2.5f, 480, 4}, {-3, 480, 4}, {-3, 640, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineLevelFor(pointsPerDegreeAt(c.cameraZ, c.screenHeight)), c.level)
            << "camera at " << c.cameraZ << " on a screen " << c.screenHeight << " tall";
}

// A name shows once the view's points per degree reaches shownFrom(n), so a smaller shownFrom
// means it is visible from farther out. home and nearest are the farthest and nearest cameras in
// the table above.
TEST(AtlasZoom, NamesByImportanceForTheZoom) {
    const float home = pointsPerDegreeAt(5, 480), nearest = pointsPerDegreeAt(-3, 480);
    struct Case {
        const char* text;
        NameKind kind;
        std::uint32_t importance;
        bool atHome, atNearest;
    };
    const Case cases[] = {
        {"Pacific Ocean", NameKind::Ocean, 45000000, true, true},
        {"Russia", NameKind::Country, 17098242, true, true},
        {"France", NameKind::Country, 551695, false, true},
        {"Belgium", NameKind::Country, 30528, false, true},
        {"Monaco", NameKind::Country, 2, false, false},
        {"Paris", NameKind::Capital, 2138551, false, true},
        {"Versailles", NameKind::City, 85416, false, true},
        {"A village", NameKind::City, 2000, false, false},
        {"Mediterranean Sea", NameKind::Sea, 22500000, false, true},
        {"Île-de-France", NameKind::Region, 12000000, false, true},
        {"A small region", NameKind::Region, 300000, false, false},
    };
    for (const Case& c : cases) {
        AtlasData::Name n;
        n.text = c.text;
        n.kind = c.kind;
        n.importance = c.importance;
        // The threshold depends on both kind and importance: a City of 85416 shows up close but
        // one of 2000 never does, and Monaco at importance 2 stays hidden even nearest.
        EXPECT_EQ(shownFrom(n) <= home, c.atHome) << c.text << " from " << shownFrom(n);
        EXPECT_EQ(shownFrom(n) <= nearest, c.atNearest) << c.text << " from " << shownFrom(n);
    }
}

} // namespace
} // namespace terrabo
