// The world's per-frame reaction to the command board.
#include "app/world/CommandBoard.h"
#include "app/world/GlobeTurn.h"
#include "app/world/TerraboWorld.h"
#include "engine3d/Camera.h"
#include "engine3d/RotateBy.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace terrabo {
namespace {

constexpr Vec3 kHomeCamera{0.0f, 0.0f, 5.0f};
constexpr Vec3 kHomeGlobeRotation{0.0f, 180.0f, 0.0f};
constexpr float kNearLimit = -3.0f;
constexpr float kZoomStep = 0.5f;
constexpr double kAutoZoomStep = 0.2;
constexpr int kAutoZoomStepLimit = 40;
constexpr float kBaseSpin = 0.5f;
constexpr double kSpinIncrement = 0.3;
constexpr float kTurnSeconds = 1.0f;
constexpr float kTurn = 360.0f;
// The model's globe: where it stands and its radius.
constexpr float kGlobeZ = -5.0f;
constexpr float kGlobeRadius = 1.45f;
// The buttons have no far limit; two fingers stop where the backdrop would
// no longer fill the view.
constexpr float kPinchFarLimit = 31.4f;

// The camera after two fingers zoomed by factor: its height over the surface
// it faces shrinks by the factor, so the ground under the fingers keeps their
// scale. Between the near limit and the far one, or where the camera already
// stood beyond them, so a pinch never makes it jump.
float pinchedCameraZ(float z, float factor, float globeZ) {
    const float surface = globeZ + kGlobeRadius;
    const float height = std::max(z - surface, 0.01f);
    const float wanted = surface + height / factor;
    return std::clamp(wanted, std::min(kNearLimit, z), std::max(kPinchFarLimit, z));
}

} // namespace

void TerraboWorld::update(float) {
    CommandBoard& board = commandBoard();

    if (board.zoomInPending) {
        if (cam) {
            const float z = cam->location().z;
            if (z > kNearLimit)
                cam->setLocation({0.0f, 0.0f, z - kZoomStep});
        }
        board.zoomInPending = 0;
    }

    if (board.zoomOutPending) {
        if (cam) {
            const float z = cam->location().z;
            cam->setLocation({0.0f, 0.0f, z + kZoomStep});
        }
        board.zoomOutPending = 0;
    }

    if (board.pinchZoom > 0.0f && cam) {
        const Vec3 at = cam->location();
        const float globeZ = globe ? globe->location().z : kGlobeZ;
        cam->setLocation({at.x, at.y, pinchedCameraZ(at.z, board.pinchZoom, globeZ)});
    }
    board.pinchZoom = 0.0f;

    // One swipe a frame; a leftward one waits while a rightward one is pending.
    if (board.swipeRightPending) {
        if (swipeL) {
            xFactor = kBaseSpin;
            swipeL = false;
        } else {
            xFactor = static_cast<float>(static_cast<double>(xFactor) + kSpinIncrement);
        }
        board.swipeRightPending = 0;
        swipeR = true;
    } else if (board.swipeLeftPending) {
        if (swipeR) {
            xFactor = -kBaseSpin;
            swipeR = false;
        } else {
            xFactor = static_cast<float>(static_cast<double>(xFactor) - kSpinIncrement);
        }
        board.swipeLeftPending = 0;
        swipeL = true;
    }

    if (board.spinOn && globe) {
        const Vec3 r = globe->rotation();
        float y = r.y + xFactor;
        // Within one turn the float keeps every step of the spin; far out it
        // loses them (a 0.5 step vanishes at 2^23). fmod is exact here and
        // leaves any angle under a turn as it is.
        if (std::fabs(y) >= kTurn) {
            y = std::fmod(y, kTurn);
            if (y == 0.0f)
                y = 0.0f; // -360 comes back as 0, not -0
        }
        globe->setRotation({r.x, y, r.z});
    }

    if (board.turnPending) {
        // Western targets are kept on the board as lon + 360 and -lat; the
        // place itself is the one asked for.
        const double latitude = board.targetLat, longitude = board.targetLon;
        if (board.targetLon < 0.0f) {
            board.targetLon = board.targetLon + 360.0f;
            board.targetLat = -board.targetLat;
        }
        if (cam)
            cam->setLocation(kHomeCamera);
        if (globe) {
            globe->setRotation(kHomeGlobeRotation);
            // Ends with the place facing the camera, north up; the Y angle
            // only ever decreases, by less than a full turn.
            const Vec3 end = facingRotation(latitude, longitude);
            const Vec3 by{end.x - kHomeGlobeRotation.x, end.y - kHomeGlobeRotation.y,
                          end.z - kHomeGlobeRotation.z};
            globe->runAction(std::make_shared<RotateBy>(kTurnSeconds, by));
        }
        board.turnPending = 0;
    }

    if (board.autoZoomPending && board.autoZoomSteps < kAutoZoomStepLimit)
        zoomingAxn();

    if (board.viewResetPending) {
        if (cam)
            cam->setLocation(kHomeCamera);
        if (globe)
            globe->setRotation(kHomeGlobeRotation);
        board.viewResetPending = 0;
    }

    if (board.camResetPending) {
        if (cam)
            cam->setLocation(kHomeCamera);
        board.camResetPending = 0;
    }
}

void TerraboWorld::zoomingAxn() {
    if (!cam)
        return;
    CommandBoard& board = commandBoard();
    const float z = cam->location().z;
    if (z > kNearLimit) {
        cam->setLocation({0.0f, 0.0f, static_cast<float>(static_cast<double>(z) - kAutoZoomStep)});
        board.autoZoomSteps += 1;
    } else {
        logLine("i     %d", board.autoZoomSteps);
        board.autoZoomPending = 0;
    }
}

} // namespace terrabo
