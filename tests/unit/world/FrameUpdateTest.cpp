/*
 * Drives the world's per-frame update through the WorldFrames fixture and checks how it consumes
 * the command board's requests. Requests include zoom steps with their near limit at z = -3, the
 * auto-zoom and its step count, swipes that set the spin rate, the spin of the globe's Y angle,
 * turns toward a target place, and resets. Each test raises flags on commandBoard(), runs frame()
 * or frames(n), then reads camZ(), globeRotation() and the board. Most flags are cleared once
 * handled, but autoZoomPending stays raised after the auto-zoom's fortieth step, and a left swipe
 * waits while a right one is pending.
 */
#include "WorldFixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace terrabo {
namespace {

using FrameUpdate = WorldFrames;

// Multiplying by this turns degrees into radians; dividing by it turns them back.
constexpr double kDegree = std::numbers::pi / 180;

// A zoom-in step is 0.5 and is taken only while z is above -3, so -2.9 steps to -3.4 and the next
// request is dropped. Zoom-out steps 0.5 with no bound, so 200 of them take 5 to 105. Several
// requests of one kind in a frame make one step ("ii" gives 4.5), and an in and an out together
// leave z unchanged.
TEST_F(FrameUpdate, ZoomStepsStopAtTheNearLimit) {
    // Each string is one frame's requests: i zoom in, o zoom out.
    struct Case {
        const char* what;
        float startZ;
        std::vector<std::string> frames;
        float expectedZ;
    };
    const Case cases[] = {
        {"sixteen steps land on the limit", 5.0f, std::vector<std::string>(16, "i"), -3.0f},
        {"at the limit zoom-in is dropped", -3.0f, {"i"}, -3.0f},
        {"a zoom-out after the limit", -3.0f, {"i", "o", "i"}, -3.0f},
        {"zoom-out from the limit", -3.0f, {"i", "o"}, -2.5f},
        {"just behind the limit steps past it", -2.9f, {"i", "i"}, -3.4f},
        {"in front of the limit", -3.1f, {"i"}, -3.1f},
        {"raised twice in one frame", 5.0f, {"ii"}, 4.5f},
        {"zoom-out has no limit", 5.0f, std::vector<std::string>(200, "o"), 105.0f},
        {"in and out in one frame", 2.0f, {"io"}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCamZ(c.startZ);
        for (const std::string& requests : c.frames) {
            for (char r : requests)
                (r == 'i' ? commandBoard().zoomInPending : commandBoard().zoomOutPending) = 1;
            frame();
            // Both flags are cleared every frame, whether or not a step was taken.
            EXPECT_EQ(commandBoard().zoomInPending, 0);
            EXPECT_EQ(commandBoard().zoomOutPending, 0);
        }
        EXPECT_FLOAT_EQ(camZ(), c.expectedZ);
        // Zooming moves the camera along Z only.
        EXPECT_EQ(world->cam->location().x, 0.0f);
        EXPECT_EQ(world->cam->location().y, 0.0f);
    }
}

// Sixteen steps of 0.5 from the home z of 5 end on -3. Exact equality is required, so no rounding
// drift is allowed.
TEST_F(FrameUpdate, SixteenZoomStepsLandExactlyOnTheLimit) {
    for (int i = 0; i < 16; ++i) {
        commandBoard().zoomInPending = 1;
        frame();
    }
    EXPECT_EQ(camZ(), -3.0f);
}

// The auto-zoom steps 0.2 per frame and counts its steps; 40 of them take z from 5 to exactly -3.
// At 40 the flag stays raised, but the camera holds and nothing is logged.
TEST_F(FrameUpdate, FortyAutoZoomStepsEndExactlyAtTheLimitWithoutALogLine) {
    commandBoard().autoZoomPending = 1;
    frames(40);
    EXPECT_EQ(camZ(), -3.0f);
    EXPECT_EQ(commandBoard().autoZoomSteps, 40);
    EXPECT_EQ(commandBoard().autoZoomPending, 1);
    frames(5);
    EXPECT_EQ(camZ(), -3.0f) << "the step limit holds the camera";
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FrameUpdate, AutoZoomTakesOneStepPerFrame) {
    commandBoard().autoZoomPending = 1;
    frame();
    // 5 - 0.2 = 4.8, then 4.6 on the second frame.
    EXPECT_FLOAT_EQ(camZ(), 4.8f);
    frame();
    EXPECT_FLOAT_EQ(camZ(), 4.6f);
    EXPECT_EQ(commandBoard().autoZoomSteps, 2);
}

TEST_F(FrameUpdate, AutoZoomMixedWithZoomInStepsStopsInFrontOfTheLimitAndLogs) {
    // k zoom-in steps first, then the auto-zoom as the timer keeps raising it.
    for (int k = 0; k <= 17; ++k) {
        SCOPED_TRACE(testing::Message() << k << " zoom-in steps");
        commandBoard() = CommandBoard{};
        setCamZ(5.0f);
        log.lines.clear();
        for (int i = 0; i < k; ++i) {
            commandBoard().zoomInPending = 1;
            frame();
        }
        int framesRun = 0;
        commandBoard().autoZoomPending = 1;
        // For k = 0, the cap of 40 steps ends the run. For k = 1, z starts at 4.5, so 38 steps of
        // 0.2 reach about -3.1, in front of the limit. The next raise then logs "i     38", clears
        // the flag and leaves z alone, and the flag check ends the loop.
        while (commandBoard().autoZoomPending && commandBoard().autoZoomSteps < 40 &&
               framesRun < 100) {
            frame();
            ++framesRun;
        }
        const int steps = commandBoard().autoZoomSteps;
        EXPECT_LE(camZ(), -3.0f + 1e-5f);
        if (k == 0) {
            EXPECT_EQ(steps, 40);
            EXPECT_EQ(commandBoard().autoZoomPending, 1);
            EXPECT_TRUE(log.lines.empty());
            continue;
        }
        EXPECT_GT(camZ(), -3.5f - 1e-5f) << "at most one step in front of the limit";
        EXPECT_LT(steps, 40);
        EXPECT_EQ(commandBoard().autoZoomPending, 0);
        // The line is "i", five spaces and the step count; the refused raise does not add to the
        // count.
        EXPECT_EQ(log.lines, std::vector<std::string>{"i     " + std::to_string(steps)});

        // Every later raise logs again and moves nothing.
        const float stoppedAt = camZ();
        commandBoard().autoZoomPending = 1;
        frame();
        EXPECT_EQ(camZ(), stoppedAt);
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(commandBoard().autoZoomPending, 0);
    }
}

// At -3.1 the raise is refused: it logs the unchanged count of 38, clears the flag and leaves z in
// place.
TEST_F(FrameUpdate, NearLimitBranchLogsTheStepCount) {
    setCamZ(-3.1f);
    commandBoard().autoZoomSteps = 38;
    commandBoard().autoZoomPending = 1;
    frame();
    EXPECT_EQ(log.lines, std::vector<std::string>{"i     38"});
    EXPECT_EQ(commandBoard().autoZoomPending, 0);
    EXPECT_EQ(camZ(), -3.1f);
}

// The camera reset sends z home to 5 but keeps the step count. From 38, a new raise adds only two
// steps, 5 to 4.6, before the cap of 40 holds.
TEST_F(FrameUpdate, CameraResetDoesNotRestartAFinishedAutoZoomButAnUnfinishedOneStepsAgain) {
    setCamZ(-3.1f);
    commandBoard().autoZoomSteps = 38;
    commandBoard().autoZoomPending = 1;
    frame(); // stops at the limit
    commandBoard().camResetPending = 1;
    frame();
    EXPECT_EQ(camZ(), 5.0f);
    EXPECT_EQ(commandBoard().camResetPending, 0);
    // The reset does not raise the stopped auto-zoom again, so z stays at 5.
    frames(3);
    EXPECT_EQ(camZ(), 5.0f) << "nothing raised the auto-zoom";
    commandBoard().autoZoomPending = 1;
    frames(5);
    EXPECT_FLOAT_EQ(camZ(), 4.6f) << "two steps left to the fortieth";
    EXPECT_EQ(commandBoard().autoZoomSteps, 40);
}

// The spin flags and rate before or after one swipe.
struct SpinState {
    bool swipeR, swipeL;
    float xFactor;
};

TEST_F(FrameUpdate, SwipesChangeTheSpinRateByState) {
    struct Case {
        SpinState before;
        char swipe;
        SpinState after;
    };
    // Per these rows, a swipe from neither flag, or in the same direction as the last, moves the
    // rate by 0.3: up for right, down for left. A left after a right jumps to -0.5 (from 0.8 or
    // 1.1), and a right after a left goes from -0.5 to 0.5. Each swipe sets its own flag and
    // clears the other.
    const Case cases[] = {
        {{false, false, 0.5f}, 'R', {true, false, 0.8f}},
        {{false, false, 0.5f}, 'L', {false, true, 0.2f}},
        {{true, false, 0.8f}, 'R', {true, false, 1.1f}},
        {{true, false, 1.1f}, 'L', {false, true, -0.5f}},
        {{false, true, 0.2f}, 'L', {false, true, -0.1f}},
        {{false, true, -0.5f}, 'R', {true, false, 0.5f}},
        {{false, true, -0.8f}, 'L', {false, true, -1.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.swipeR << c.before.swipeL << " "
                                        << c.before.xFactor << " " << c.swipe);
        world->swipeR = c.before.swipeR;
        world->swipeL = c.before.swipeL;
        world->xFactor = c.before.xFactor;
        (c.swipe == 'R' ? commandBoard().swipeRightPending : commandBoard().swipeLeftPending) = 1;
        frame();
        EXPECT_EQ(world->swipeR, c.after.swipeR);
        EXPECT_EQ(world->swipeL, c.after.swipeL);
        EXPECT_FLOAT_EQ(world->xFactor, c.after.xFactor);
        EXPECT_EQ(commandBoard().swipeRightPending, 0);
        EXPECT_EQ(commandBoard().swipeLeftPending, 0);
    }
}

// From the start rate of 0.5, left steps of 0.3 give 0.2, -0.1 and -0.4, carrying the spin through
// zero into reverse.
TEST_F(FrameUpdate, LeftwardSwipesFromTheStartSlowThenReverseTheSpin) {
    const float expected[] = {0.2f, -0.1f, -0.4f};
    for (float x : expected) {
        commandBoard().swipeLeftPending = 1;
        frame();
        EXPECT_FLOAT_EQ(world->xFactor, x);
    }
}

// With both flags raised, the right swipe goes first (0.5 to 0.8). The left one applies in the
// next frame as a left after a right, giving -0.5.
TEST_F(FrameUpdate, OneSwipePerFrameTheRightwardFirst) {
    commandBoard().swipeRightPending = 1;
    commandBoard().swipeLeftPending = 1;
    frame();
    EXPECT_FLOAT_EQ(world->xFactor, 0.8f);
    EXPECT_EQ(commandBoard().swipeLeftPending, 1) << "waits for a frame without a rightward one";
    frame();
    EXPECT_FLOAT_EQ(world->xFactor, -0.5f);
    EXPECT_EQ(commandBoard().swipeLeftPending, 0);
    EXPECT_TRUE(world->swipeL);
}

TEST_F(FrameUpdate, SpinAddsTheRateToTheYAngleAndStaysWithinOneTurn) {
    struct Case {
        float start, rate;
        int frames;
        float end;
    };
    // Angles under a turn are the plain sums; a whole turn is taken off (or
    // put back) as the angle reaches 360 (or -360).
    for (const Case& c : {Case{10, 0.5f, 40, 30}, Case{350, 0.5f, 19, 359.5f},
                          Case{350, 0.5f, 20, 0}, Case{350, 0.5f, 40, 10}, Case{-350, -0.5f, 20, 0},
                          Case{-350, -0.5f, 40, -10}, Case{-10, 0.5f, 40, 10},
                          Case{359.9f, 1.4f, 1, 1.29998779f}, Case{-1, -1100.0f, 1, -21}}) {
        // Y grows by the rate each frame, and a full wrap can take several turns at once: -1 -
        // 1100 = -1101 loses three turns to give -21, and 359.9 + 1.4 = 361.3 becomes 1.29998779
        // in float.
        world->globe->setRotation({10, c.start, -5});
        world->xFactor = c.rate;
        commandBoard().spinOn = 1;
        frames(c.frames);
        EXPECT_EQ(globeRotation(), (Vec3{10, c.end, -5}))
            << c.start << " + " << c.frames << " x " << c.rate;
        EXPECT_FALSE(std::signbit(globeRotation().y) && globeRotation().y == 0)
            << c.start << ": a whole turn ends at 0, not -0";
    }
    // With the spin off, the angle stays where the last case left it.
    commandBoard().spinOn = 0;
    frames(10);
    EXPECT_EQ(globeRotation().y, -21.0f);
}

// Each frame is compared with the same float sum done here, so below a turn, wrapping adds no
// rounding of its own, even when the angle crosses zero.
TEST_F(FrameUpdate, SpinBelowATurnMatchesThePlainSumFrameByFrame) {
    world->globe->setRotation({0, -359.75f, 0});
    world->xFactor = 0.8f;
    commandBoard().spinOn = 1;
    float plain = -359.75f;
    while (plain + 0.8f < 360.0f) {
        frame();
        plain += 0.8f;
        ASSERT_EQ(globeRotation().y, plain);
    }
}

// A float holds the Y angle's half-degree steps only up to 2^23: a globe left
// spinning on a display would stop after about three days.
TEST_F(FrameUpdate, SpinKeepsItsSpeedNearTwoToTheTwentyThirdAndAfterAMonth) {
    world->globe->setRotation({0, 8388607.0f, 0}); // 2^23 - 1, as an older run left it
    world->xFactor = 0.5f;
    commandBoard().spinOn = 1;
    frame();
    EXPECT_EQ(globeRotation().y, 247.5f) << "(2^23 - 0.5) less 23301 turns";
    frame();
    EXPECT_EQ(globeRotation().y, 248.0f);

    // A month at 60 frames a second, stepped through the world's own update:
    // every frame moves the globe by the same half degree.
    world->globe->setRotation({0, 0, 0});
    // 30 days times 86,400 seconds times 60 frames is 155,520,000 updates.
    constexpr long long kMonth = 30LL * 24 * 3600 * 60;
    long long unevenSteps = 0;
    float previous = 0;
    for (long long i = 0; i < kMonth; ++i) {
        world->update(static_cast<float>(kFrame));
        const float y = world->globe->rotation().y;
        const float step = y - previous;
        // A step is either the half degree or, when the angle wraps, the half degree less a turn;
        // anything else counts as uneven.
        if (step != 0.5f && step != 0.5f - 360.0f)
            ++unevenSteps;
        previous = y;
    }
    EXPECT_EQ(unevenSteps, 0);
    EXPECT_EQ(globeRotation().y, 0.0f) << "77,760,000 degrees are 216,000 whole turns";
    frame();
    EXPECT_EQ(globeRotation().y, 0.5f);
}

// West longitudes are rewritten as east ones with the latitude's sign flipped: -90/45 becomes
// 270/-45 and -180/10 becomes 180/-10, while 180 and east longitudes stay as given. The first
// frame sets z to 5 and the rotation to home (0, 180, 0), and 60 more frames reach the end. In the
// exact rows the end Y is 180 minus the board longitude: 10 gives 170 and 270 gives -90.
TEST_F(FrameUpdate, TurnsRewriteWesternTargetsAndEndOnTheTarget) {
    struct Case {
        float lon, lat;
        float boardLon, boardLat;
        Vec3 end;
    };
    // At 90 degrees east or west and on the equator the end is exact.
    const Case cases[] = {
        {-90, 45, 270, -45, {0, -90, -45}},
        {90, 45, 90, 45, {0, 90, 45}},
        {0, 30, 0, 30, {-30, 180, 0}},
        {10, 0, 10, 0, {0, 170, 0}},
        {-10, 20, 350, -20, {-19.6835f, -169.3724f, -3.6164f}},
        {180, -20, 180, -20, {-20, 0, 0}},
        {-180, 10, 180, -10, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lon " << c.lon << " lat " << c.lat);
        setCamZ(-1.0f);
        world->globe->setRotation({3, 4, 5});
        commandBoard().targetLon = c.lon;
        commandBoard().targetLat = c.lat;
        commandBoard().turnPending = 1;
        frame();
        EXPECT_EQ(commandBoard().turnPending, 0);
        EXPECT_EQ(commandBoard().targetLon, c.boardLon);
        EXPECT_EQ(commandBoard().targetLat, c.boardLat);
        EXPECT_EQ(camZ(), 5.0f);
        EXPECT_EQ(globeRotation(), (Vec3{0, 180, 0})) << "the turn's first step is at its start";
        frames(30);
        // After 30 of the 60 steps, each angle is halfway from its start (X 0, Y 180) to its end.
        EXPECT_NEAR(globeRotation().y, (180 + c.end.y) / 2, 0.5f) << "linear in the angles";
        EXPECT_NEAR(globeRotation().x, c.end.x / 2, 0.5f);
        frames(30);
        EXPECT_NEAR(globeRotation().x, c.end.x, 1e-3f) << "after one second of frames";
        EXPECT_NEAR(globeRotation().y, c.end.y, 1e-3f);
        EXPECT_NEAR(globeRotation().z, c.end.z, 1e-3f);
        if (c.lat == 0 || std::abs(c.lon) == 90) {
            EXPECT_EQ(globeRotation(), c.end);
        }
        EXPECT_EQ(runningTurns(), 0);
    }
}

// Where the model's mapping puts a place: longitude 0 on -Z, east toward -X,
// north on +Y.
Vec3 modelPoint(double lat, double lon) {
    const double p = lat * kDegree, l = lon * kDegree;
    return {static_cast<float>(-std::cos(p) * std::sin(l)), static_cast<float>(std::sin(p)),
            static_cast<float>(-std::cos(p) * std::cos(l))};
}

double arcDegrees(Vec3 a, Vec3 b) {
    const double d = double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
    const double na = std::sqrt(double{a.x} * a.x + double{a.y} * a.y + double{a.z} * a.z);
    const double nb = std::sqrt(double{b.x} * b.x + double{b.y} * b.y + double{b.z} * b.z);
    // Rounding can put the cosine just past ±1, where acos would give NaN.
    return std::acos(std::clamp(d / (na * nb), -1.0, 1.0)) / kDegree;
}

TEST_F(FrameUpdate, TurnBringsThePlaceToTheViewCentreNorthUp) {
    struct Case {
        const char* what;
        double lat, lon;
    };
    const Case cases[] = {
        {"Paris", 48.8566, 2.3522},
        {"Reykjavik", 64.1466, -21.9426},
        {"Sydney", -33.8688, 151.2093},
        {"Tokyo", 35.6762, 139.6503},
        {"Anchorage", 61.2181, -149.9003},
        {"Cape Town", -33.9249, 18.4241},
        {"Quito", -0.1807, -78.4678},
        {"Greenwich", 51.4779, 0},
        {"just west of Greenwich", 51.4779, -0.0005},
        {"south on the prime meridian", -40, 0},
        {"east of the date line", -17.7134, 178.065},
        {"west of the date line", 51.88, -176.658},
        {"on the date line", 65, 180},
        {"near the north pole", 89.5, 45},
        {"near the south pole", -89.5, -120},
        {"45 N 90 W", 45, -90},
        {"southern, far west", -54.8, -68.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commandBoard().targetLat = static_cast<float>(c.lat);
        commandBoard().targetLon = static_cast<float>(c.lon);
        commandBoard().turnPending = 1;
        // One frame starts the turn and 60 more finish it.
        frames(61);
        ASSERT_EQ(runningTurns(), 0);
        // Y starts at 180 and falls by at most one turn, so it ends between -180 and 180.
        EXPECT_LE(180 - globeRotation().y, 360) << "the Y angle went down by less than a turn";
        EXPECT_GE(180 - globeRotation().y, 0);

        // The camera looks down -Z from +Z: the point nearest it is the one
        // the globe's transform turns onto +Z.
        const Mat4 globe = world->globe->worldTransform();
        // transformDirection uses only the rotation, so the place's direction is compared with the
        // view axis +Z.
        const Vec3 seen = globe.transformDirection(modelPoint(c.lat, c.lon));
        EXPECT_LT(arcDegrees(seen, {0, 0, 1}), 0.1) << "off the view's centre";
        const Vec3 north = globe.transformDirection({0, 1, 0});
        EXPECT_GT(north.y, 0) << "north points down";
        // The atan2 of north's x over its y is north's lean from screen-up, in degrees after the
        // division.
        EXPECT_LT(std::abs(std::atan2(north.x, north.y)) / kDegree, 0.1) << "north leans";
    }
}

TEST_F(FrameUpdate, SecondTurnStartsFromHomeAndDecidesUntilItEnds) {
    commandBoard().targetLon = 90;
    commandBoard().targetLat = 0;
    commandBoard().turnPending = 1;
    frame();
    frames(30);
    commandBoard().targetLon = 40;
    commandBoard().targetLat = 10;
    commandBoard().turnPending = 1;
    frame();
    // The second request sends the rotation straight home. From then on, frame i of 60 sits i/60
    // of the way to the end for longitude 40, latitude 10.
    EXPECT_EQ(globeRotation(), (Vec3{0, 180, 0}));
    // The first turn ends in these frames, unseen.
    const Vec3 end{-7.64427f, 139.567539f, 6.466354f};
    for (int i = 1; i <= 59; ++i) {
        frame();
        const float t = static_cast<float>(i) / 60.0f;
        EXPECT_NEAR(globeRotation().x, end.x * t, 0.01f) << "frame " << i;
        EXPECT_NEAR(globeRotation().y, 180 + (end.y - 180) * t, 0.01f) << "frame " << i;
        EXPECT_NEAR(globeRotation().z, end.z * t, 0.01f) << "frame " << i;
    }
    frame();
    EXPECT_NEAR(globeRotation().x, end.x, 1e-4f);
    EXPECT_NEAR(globeRotation().y, end.y, 1e-4f);
    EXPECT_NEAR(globeRotation().z, end.z, 1e-4f);
    EXPECT_EQ(runningTurns(), 0);
}

// The frame count is 1 + 20 + 1 + 1 + 38 = 61, the turn's own length. The view reset neither
// restarts nor ends the turn: it only brings z home, and the turn still ends on its target.
TEST_F(FrameUpdate, ViewResetDuringATurnLeavesTheTurnInCharge) {
    commandBoard().targetLon = 90;
    commandBoard().targetLat = 45;
    commandBoard().turnPending = 1;
    frame();
    frames(20);
    commandBoard().zoomInPending = 1;
    frame();
    ASSERT_EQ(camZ(), 4.5f);
    const Vec3 before = globeRotation();
    commandBoard().viewResetPending = 1;
    frame();
    EXPECT_EQ(commandBoard().viewResetPending, 0);
    EXPECT_EQ(camZ(), 5.0f);
    EXPECT_NE(globeRotation(), (Vec3{0, 180, 0}));
    EXPECT_LT(globeRotation().y, before.y) << "the turn goes on";
    frames(38);
    EXPECT_EQ(globeRotation(), (Vec3{0, 90, 45}));
    EXPECT_EQ(runningTurns(), 0);
    commandBoard().spinOn = 1;
    frame();
    // The spin then adds the start rate of 0.5 to the turn's end.
    EXPECT_EQ(globeRotation(), (Vec3{0, 90.5f, 45})) << "the spin goes on from the turn's end";
}

// While the turn runs it sets the rotation each frame, overriding the spin. Longitude -90 is
// turned as 270, so Y follows 180 - 270·i/60 down to -90, and the spin resumes from there.
TEST_F(FrameUpdate, RunningTurnOverwritesTheSpinWhichContinuesFromItsEnd) {
    commandBoard().spinOn = 1;
    commandBoard().targetLon = -90;
    commandBoard().targetLat = 45;
    commandBoard().turnPending = 1;
    frame();
    EXPECT_EQ(globeRotation(), (Vec3{0, 180, 0}));
    for (int i = 1; i <= 59; ++i) {
        frame();
        EXPECT_NEAR(globeRotation().y, 180 - 270 * static_cast<float>(i) / 60.0f, 0.05f)
            << "frame " << i;
    }
    frame();
    EXPECT_EQ(globeRotation(), (Vec3{0, -90, -45}));
    frame();
    EXPECT_EQ(globeRotation(), (Vec3{0, -89.5f, -45}));
}

// The turn's first frame brings z home from -3. The 0.2 auto-zoom steps then run alongside the
// turn, and after 65 frames both are done: the turn at its end, and z back at -3 after 40 steps
// with nothing logged.
TEST_F(FrameUpdate, TurnThenAutoZoomAsAFoundPlaceRunsThem) {
    commandBoard().targetLon = 77.6f;
    commandBoard().targetLat = 12.97f;
    commandBoard().autoZoomSteps = 0;
    commandBoard().turnPending = 1;
    setCamZ(-3.0f);
    frame();
    EXPECT_EQ(camZ(), 5.0f);
    commandBoard().autoZoomPending = 1;
    frames(60);
    EXPECT_NEAR(globeRotation().x, -2.7625f, 1e-3f);
    EXPECT_NEAR(globeRotation().y, 102.0931f, 1e-3f);
    EXPECT_NEAR(globeRotation().z, 12.6773f, 1e-3f);
    frames(5);
    EXPECT_EQ(camZ(), -3.0f);
    EXPECT_EQ(commandBoard().autoZoomPending, 1);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FrameUpdate, ViewResetPutsCameraAndGlobeHome) {
    setCamZ(-2.0f);
    world->globe->setRotation({1, 2, 3});
    world->xFactor = 1.4f;
    commandBoard().viewResetPending = 1;
    frame();
    EXPECT_EQ(camZ(), 5.0f);
    EXPECT_EQ(globeRotation(), (Vec3{0, 180, 0}));
    EXPECT_EQ(world->xFactor, 1.4f) << "the reset leaves the spin rate";
}

// A paused world skips its update, so the pending zoom stays pending and neither the camera nor
// the globe moves.
TEST_F(FrameUpdate, NothingHappensWhileTheWorldIsNotPlaying) {
    world->pause();
    commandBoard().zoomInPending = 1;
    commandBoard().spinOn = 1;
    frames(3);
    EXPECT_EQ(camZ(), 5.0f);
    EXPECT_EQ(commandBoard().zoomInPending, 1);
}

TEST_F(FrameUpdate, PausedDirectorHoldsSpinTurnAndAutoZoom) {
    commandBoard().spinOn = 1;
    commandBoard().targetLon = 90;
    commandBoard().targetLat = 0;
    commandBoard().turnPending = 1;
    frame();
    frames(30);
    const Vec3 at = globeRotation();
    Director::shared().pause();
    commandBoard().autoZoomPending = 1;
    for (int i = 0; i < 8; ++i) {
        // Eight 0.25 s ticks of a paused director pass 2 s of clock time, yet nothing moves. After
        // resuming, 30 frames complete the turn's 60 steps (1 + 30 + 30), so paused time does not
        // count toward the turn.
        clock.advance(0.25);
        Director::shared().mainLoop(nullptr);
    }
    EXPECT_EQ(globeRotation(), at);
    EXPECT_EQ(camZ(), 5.0f);
    Director::shared().resume();
    frames(30);
    EXPECT_EQ(globeRotation(), (Vec3{0, 90, 0})) << "the turn continues where it stood";
}

} // namespace
} // namespace terrabo
