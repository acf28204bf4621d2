/*
 * Tests the Scheduler's per-frame updates and named timers. Updates are keyed by a target pointer
 * and carry a priority that chooses a group. A tick runs the groups in order and, within each
 * group, the updates in registration order. The tests define what a tick does with updates
 * registered or unscheduled while it is running. Timers are keyed by target and name. They start
 * counting at the first tick after scheduling, fire at most once per tick, and share pause and
 * resume with the target's update.
 */
#include "engine/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terrabo {
namespace {

// The expected order groups by sign, not by value. c(-1) and e(-5) run first in registration
// order, then b and d at 0, then a(1) and f(7).
TEST(SchedulerUpdates, RunByPriorityGroupThenRegistrationOrder) {
    Scheduler scheduler;
    std::vector<std::string> order;
    const char names[] = "abcdef";
    const int priorities[] = {1, 0, -1, 0, -5, 7};
    for (int i = 0; i < 6; ++i)
        scheduler.scheduleUpdate(&names[i], priorities[i], false,
                                 [&order, i, &names](float) { order.emplace_back(1, names[i]); });
    scheduler.tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "e", "b", "d", "a", "f"}));
}

// added lands in the negative group during the first tick but first runs in the second tick.
// lateBy registers &added again on every tick, and added still runs only once, so registering a
// target twice does not duplicate its update.
TEST(SchedulerUpdates, RegisteringDuringATickRunsNoUpdateTwice) {
    Scheduler scheduler;
    int early = 0, late = 0, lateBy = 0, added = 0;
    scheduler.scheduleUpdate(&early, -1, false, [&](float) { ++early; });
    scheduler.scheduleUpdate(&lateBy, 0, false, [&](float) {
        ++lateBy;
        // Lands in a group ahead of the running update.
        scheduler.scheduleUpdate(&added, -2, false, [&](float) { ++added; });
    });
    scheduler.scheduleUpdate(&late, 1, false, [&](float) { ++late; });

    scheduler.tick(0.1f);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(lateBy, 1);
    EXPECT_EQ(late, 1);

    scheduler.tick(0.1f);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(lateBy, 2);
    EXPECT_EQ(late, 2);
}

// An update joining its own group behind the running one still runs in the same tick.
TEST(SchedulerUpdates, JoiningBehindTheRunningUpdateRunsInTheSameTick) {
    // How the action runner joins when the first action starts inside an update.
    Scheduler scheduler;
    int first = 0, joined = 0;
    scheduler.scheduleUpdate(&first, 0, false, [&](float) {
        ++first;
        scheduler.scheduleUpdate(&joined, 0, false, [&](float) { ++joined; });
    });
    scheduler.tick(0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(joined, 1);
}

// a unschedules b before b's turn comes, so b never runs and is gone at once.
TEST(SchedulerUpdates, UnscheduledDuringATickDoesNotRun) {
    Scheduler scheduler;
    int a = 0, b = 0;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) {
        ++a;
        scheduler.unscheduleUpdate(&b);
    });
    scheduler.scheduleUpdate(&b, 0, false, [&](float) { ++b; });
    scheduler.tick(0.1f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(scheduler.hasUpdate(&b));
}

// The third argument starts the target paused.
TEST(SchedulerUpdates, PausedTargetsAreSkippedUntilResumed) {
    Scheduler scheduler;
    int calls = 0;
    scheduler.scheduleUpdate(&calls, 0, true, [&](float) { ++calls; });
    scheduler.tick(0.1f);
    EXPECT_EQ(calls, 0);
    scheduler.resumeTarget(&calls);
    scheduler.tick(0.1f);
    EXPECT_EQ(calls, 1);
    scheduler.pauseTarget(&calls);
    scheduler.tick(0.1f);
    EXPECT_EQ(calls, 1);
}

class SchedulerTimers : public testing::Test {
  protected:
    // Every schedule call uses the same target and the name "zoom".
    void schedule(float interval, bool paused = false) {
        scheduler.schedule(
            &target, "zoom", [this] { ++fired; }, interval, paused);
    }
    Scheduler scheduler;
    int target = 0;
    int fired = 0;
};

// Rescheduling replaces the interval with 0.25. The first tick only starts the count and the
// second reaches 0.25, so it fires once.
TEST_F(SchedulerTimers, SchedulingAgainKeepsOneTimerWithTheNewInterval) {
    schedule(0.5f);
    schedule(0.25f);
    EXPECT_EQ(scheduler.timerCount(&target, "zoom"), 1);
    ASSERT_NE(scheduler.timerInterval(&target, "zoom"), nullptr);
    EXPECT_EQ(*scheduler.timerInterval(&target, "zoom"), 0.25f);

    scheduler.tick(0.25f);
    scheduler.tick(0.25f);
    EXPECT_EQ(fired, 1) << "fires once per interval, not once per scheduling";
}

// With an interval of 0.5 and ticks of 0.25, tick 1 starts the count, tick 3 reaches 0.5 and
// fires, and tick 5 fires again.
TEST_F(SchedulerTimers, CountsFromTheFirstTickAfterScheduling) {
    schedule(0.5f);
    const int expected[] = {0, 0, 1, 1, 2};
    for (int i = 0; i < 5; ++i) {
        scheduler.tick(0.25f);
        EXPECT_EQ(fired, expected[i]) << "after tick " << i + 1;
    }
}

// The 0.0 tick starts the count and the 1.0 tick fires once. The overshoot is dropped, so a
// following 0.05 does not fire.
TEST_F(SchedulerTimers, FiresAtMostOncePerTick) {
    schedule(0.1f);
    scheduler.tick(0.0f);
    scheduler.tick(1.0f);
    EXPECT_EQ(fired, 1);
    scheduler.tick(0.05f);
    EXPECT_EQ(fired, 1) << "a long tick leaves no backlog";
}

// After resuming, a 0.25 interval again needs two ticks, just like a fresh timer.
TEST_F(SchedulerTimers, PausedTimerNeitherCountsNorFires) {
    schedule(0.25f, true);
    for (int i = 0; i < 4; ++i)
        scheduler.tick(0.25f);
    EXPECT_EQ(fired, 0);
    scheduler.resumeTarget(&target);
    scheduler.tick(0.25f);
    scheduler.tick(0.25f);
    EXPECT_EQ(fired, 1);
}

// An interval of 0 fires on the second tick, once the count has started; after unschedule nothing
// is left under the name.
TEST_F(SchedulerTimers, UnscheduledTimerStops) {
    schedule(0.0f);
    scheduler.tick(0.1f);
    scheduler.tick(0.1f);
    ASSERT_EQ(fired, 1);
    scheduler.unschedule(&target, "zoom");
    scheduler.tick(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scheduler.timerCount(&target, "zoom"), 0);
}

} // namespace
} // namespace terrabo
