/*
 * Tests PinchTracker. began returns true when a second finger completes the pair. moved returns
 * the pair's new span divided by its previous span, or 1 for a finger outside the pair or when
 * there is no pair. When a paired finger lifts, another finger still down takes its place,
 * measured from where it stands.
 */
#include "engine/Pinch.h"

#include <gtest/gtest.h>

namespace terrabo {
namespace {

Touch finger(int id, float x, float y) {
    Touch t;
    t.id = id;
    t.location = {x, y};
    return t;
}

TEST(PinchTracker, FirstTwoFingersDownMakeTheSpan) {
    PinchTracker pinch;
    EXPECT_FALSE(pinch.began(finger(1, 100, 100)));
    EXPECT_FLOAT_EQ(pinch.moved(finger(1, 300, 100)), 1.0f) << "one finger measures nothing";
    EXPECT_TRUE(pinch.began(finger(2, 400, 100))); // 100 apart
    // Finger 2 moves from 400 to 500 while finger 1 is at 300: the span goes from 100 to 200,
    // giving 2.
    EXPECT_FLOAT_EQ(pinch.moved(finger(2, 500, 100)), 2.0f);
    EXPECT_FALSE(pinch.began(finger(3, 0, 0))) << "a third finger starts no second pinch";
    EXPECT_FLOAT_EQ(pinch.moved(finger(3, 50, 100)), 1.0f) << "and moves nothing";
    // The pair's first finger lifts: the second and the third pair up from
    // where they stand (450 apart), with no jump.
    pinch.ended(finger(1, 300, 100));
    EXPECT_TRUE(pinch.pinching());
    // The new pair is finger 2 at 500 and finger 3 at 50, a span of 450. Moving finger 3 to 275
    // makes it 225, giving 0.5.
    EXPECT_FLOAT_EQ(pinch.moved(finger(3, 275, 100)), 1.0f / 2.0f);
    pinch.ended(finger(2, 500, 100));
    EXPECT_TRUE(pinch.pinching()) << "until every finger is up";
    // Only finger 3 is left, so it measures nothing, yet the tracker keeps pinching.
    EXPECT_FLOAT_EQ(pinch.moved(finger(3, 0, 100)), 1.0f);
    pinch.ended(finger(3, 0, 100));
    EXPECT_FALSE(pinch.pinching());
    EXPECT_EQ(pinch.fingers(), 0u);
}

// Both fingers start at the same spot, a span of 0 that counts as kShortestSpan. Moving out to 4
// times that gives 4, and moving back gives shortest / (4 x shortest) = 0.25.
TEST(PinchTracker, FingersCloserThanTheShortestSpanCountAsIt) {
    const float shortest = PinchTracker::kShortestSpan;
    PinchTracker pinch;
    pinch.began(finger(1, 100, 100));
    pinch.began(finger(2, 100, 100));
    EXPECT_FLOAT_EQ(pinch.moved(finger(2, 100 + 4 * shortest, 100)), 4.0f);
    EXPECT_FLOAT_EQ(pinch.moved(finger(2, 100, 100)), 0.25f);
}

} // namespace
} // namespace terrabo
