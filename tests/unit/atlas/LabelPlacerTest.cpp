// Placing labels: priorities, reserved rectangles, what stays, and fades.
#include "engine/LabelPlacer.h"

#include <gtest/gtest.h>

#include <map>

namespace terrabo {
namespace {

using Candidate = LabelPlacer::Candidate;

// Maps each shown candidate's id to its opacity. A std::map returns the ids sorted, which the
// expected lists rely on, and a repeated id keeps only its last entry.
std::map<std::uint64_t, float> shownOf(const std::vector<Candidate>& c,
                                       const std::vector<LabelPlacer::Shown>& shown) {
    std::map<std::uint64_t, float> out;
    for (const auto& s : shown)
        out[c[s.candidate].id] = s.opacity;
    return out;
}

// Frames until nothing fades any more.
std::map<std::uint64_t, float> settle(LabelPlacer& placer, const std::vector<Candidate>& c,
                                      const std::vector<Rect>& reserved) {
    std::map<std::uint64_t, float> out;
    // Runs frames of 1/60 s until fading() is false, or at most 100 frames, and returns the last
    // frame's result.
    for (int frame = 0; frame < 100; ++frame) {
        out = shownOf(c, placer.place(c, reserved, 1.0f / 60));
        if (!placer.fading())
            break;
    }
    return out;
}

TEST(LabelPlacer, ChoosesByPriorityAroundReservedRectangles) {
    struct Case {
        const char* what;
        std::vector<Candidate> candidates;
        std::vector<Rect> reserved;
        std::vector<std::uint64_t> shown;
    };
    // a and nearA overlap, while apart is far below both. Candidates are {id, priority, rectangle,
    // wanted}, and the higher priority wins. A rectangle one unit right of a's end still counts as
    // touching, and a reserved box inside a removes it. When id 2's first place clashes with id 1,
    // its second place is used instead.
    const Rect a{0, 0, 50, 10}, nearA{40, 5, 50, 10}, apart{0, 100, 50, 10};
    const Case cases[] = {
        {"apart, all", {{1, 5, a}, {2, 1, apart}}, {}, {1, 2}},
        {"overlapping, the higher", {{1, 1, a}, {2, 5, nearA}}, {}, {2}},
        {"a margin apart counts as touching", {{1, 5, a}, {2, 1, {51, 0, 20, 10}}}, {}, {1}},
        {"a reserved rectangle wins", {{1, 9, a}, {2, 1, apart}}, {{10, 2, 5, 5}}, {2}},
        {"the same label twice: one box", {{1, 5, a}, {1, 5, apart}}, {}, {1}},
        {"a second place where the first is taken",
         {{1, 9, a}, {2, 5, nearA}, {2, 5, {0, 40, 50, 10}}},
         {},
         {1, 2}},
        {"unwanted and never shown: nothing", {{1, 5, a, false}}, {}, {}},
    };
    for (const Case& c : cases) {
        LabelPlacer placer;
        const auto shown = settle(placer, c.candidates, c.reserved);
        std::vector<std::uint64_t> ids;
        for (const auto& [id, opacity] : shown) {
            ids.push_back(id);
            // Every label that stays has settled at full opacity.
            EXPECT_FLOAT_EQ(opacity, 1.0f) << c.what;
        }
        EXPECT_EQ(ids, c.shown) << c.what;
    }
}

TEST(LabelPlacer, FadesInAndOutOverFramesNeverAtOnce) {
    LabelPlacer placer;
    // A fade of 0.25 s at 60 frames per second takes 15 frames, so each frame may raise opacity by
    // at most 1/15.
    placer.fadeTime = 0.25f;
    const std::vector<Candidate> on{{1, 5, {0, 0, 50, 10}}};
    float last = 0;
    int frames = 0;
    while (true) {
        const auto shown = shownOf(on, placer.place(on, {}, 1.0f / 60));
        const float now = shown.count(1) ? shown.at(1) : 0.0f;
        EXPECT_GT(now, last);
        EXPECT_LE(now - last, 1.0f / 15 + 1e-4f);
        last = now;
        ++frames;
        if (now >= 1.0f)
            break;
        ASSERT_LT(frames, 100);
    }
    // Exactly 15 frames to reach 1.
    EXPECT_EQ(frames, 15);
    // No longer wanted: it fades where it is, then goes.
    const std::vector<Candidate> off{{1, 5, {0, 0, 50, 10}, false}};
    // Fading out also takes 1/15 per frame: after 14 frames it is still shown at 1/15, and on the
    // 15th frame it is gone.
    for (int i = 0; i < 14; ++i) {
        const auto shown = shownOf(off, placer.place(off, {}, 1.0f / 60));
        ASSERT_TRUE(shown.count(1));
        EXPECT_LT(shown.at(1), last);
        last = shown.at(1);
    }
    EXPECT_TRUE(shownOf(off, placer.place(off, {}, 1.0f / 60)).empty());
}

// Once a label is on screen it keeps its place against an overlapping label whose priority is only
// slightly higher (6 against 5).
TEST(LabelPlacer, AShownLabelKeepsItsPlaceAgainstANearTie) {
    LabelPlacer placer;
    const std::vector<Candidate> first{{1, 5, {0, 0, 50, 10}}};
    settle(placer, first, {});
    // A slightly more important one now overlaps: the one on screen stays.
    const std::vector<Candidate> both{{1, 5, {0, 0, 50, 10}}, {2, 6, {30, 0, 50, 10}}};
    const auto shown = settle(placer, both, {});
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.count(1));
}

// A label of priority 50 takes over within 60 frames. The old label fades out first, so the two
// are never shown together.
TEST(LabelPlacer, AMuchMoreImportantLabelTakesOverWithoutOverlapping) {
    LabelPlacer placer;
    const std::vector<Candidate> first{{1, 5, {0, 0, 50, 10}}};
    settle(placer, first, {});
    const std::vector<Candidate> both{{1, 5, {0, 0, 50, 10}}, {2, 50, {30, 0, 50, 10}}};
    bool sawBoth = false;
    std::map<std::uint64_t, float> shown;
    for (int frame = 0; frame < 60; ++frame) {
        shown = shownOf(both, placer.place(both, {}, 1.0f / 60));
        sawBoth = sawBoth || shown.size() > 1;
    }
    EXPECT_FALSE(sawBoth) << "the two were on screen together";
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.count(2));
}

// A reserved rectangle removes an overlapping label at once, with no fade, unlike a label that is
// merely no longer wanted.
TEST(LabelPlacer, AReservedRectangleTakesTheRoomAtOnce) {
    LabelPlacer placer;
    const std::vector<Candidate> c{{1, 5, {0, 0, 50, 10}}};
    settle(placer, c, {});
    // The place label appears over it: the name goes in the same frame.
    EXPECT_TRUE(placer.place(c, {{20, 0, 30, 12}}, 1.0f / 60).empty());
}

} // namespace
} // namespace terrabo
