/*
 * Projects points of a globe onto the screen for one camera, globe placement and screen size. The
 * constructor derives everything once: the combined clip matrix, the eye and globe centre in world
 * space, the eye in globe units, how many screen points one degree of arc spans near the centre,
 * and the silhouette disc's centre and radius. project then maps a unit vector on the globe to a
 * screen point with y running downwards and reports whether it faces the eye.
 */
#include "engine3d/GlobeView.h"

#include "engine3d/Camera.h"

#include <cmath>

namespace terrabo {
namespace {
float length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

GlobeView::GlobeView(const Mat4& projection, const Mat4& view, const Mat4& globe, float radius,
                     Size screen, float fovYDegrees)
    : toClip_(projection * view), globe_(globe), radius_(radius), screen_(screen) {
    // The view is rigid, so its inverse places the camera; its origin is the eye.
    const Mat4 toWorld = view.rigidInverse();
    eye_ = toWorld.transformPoint({0, 0, 0});
    centre_ = globe.transformPoint({0, 0, 0});
    const Vec3 eyeInGlobe = globe.rigidInverse().transformPoint(eye_);
    // The eye in the globe's own frame, measured in radii.
    eyeInGlobe_ = radius > 0 ? eyeInGlobe * (1.0f / radius) : Vec3{};
    const float distance = length(eye_ - centre_);
    // Focal length in points: a 480-point screen at 60 degrees gives 240 / tan 30° ≈ 415.7.
    const float focal = screen.height * 0.5f / std::tan(degreesToRadians(fovYDegrees) * 0.5f);
    // Only with the eye outside the globe; otherwise these fields keep their initial values.
    if (distance > radius) {
        pointsPerDegree_ = focal * radius * 3.14159265f / 180.0f / (distance - radius);
        // The silhouette's angular radius, seen from the eye.
        discRadius_ = focal * std::tan(std::asin(radius / distance));
    }
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = toClip_.at(row, 0) * centre_.x + toClip_.at(row, 1) * centre_.y +
                    toClip_.at(row, 2) * centre_.z + toClip_.at(row, 3);
    // A centre at or behind the eye leaves discCentre_ unchanged.
    if (clip[3] > 1e-6f)
        discCentre_ = {(clip[0] / clip[3] * 0.5f + 0.5f) * screen.width,
                       (0.5f - clip[1] / clip[3] * 0.5f) * screen.height};
}

GlobeView GlobeView::of(const Camera& camera, const Mat4& globe, float radius, Size screen) {
    return GlobeView(camera.projection(), camera.view(), globe, radius, screen, camera.fieldOfView);
}

GlobeView::Spot GlobeView::project(Vec3 unit) const {
    Spot s;
    const Vec3 p = globe_.transformPoint(unit * radius_);
    const Vec3 up = p - centre_, toEye = eye_ - p;
    const float lu = length(up), le = length(toEye);
    if (lu <= 0 || le <= 0)
        return s;
    // Cosine between the outward normal and the direction to the eye; on a sphere a point is seen
    // exactly when this is positive.
    s.facing = dot(up, toEye) / (lu * le);
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = toClip_.at(row, 0) * p.x + toClip_.at(row, 1) * p.y + toClip_.at(row, 2) * p.z +
                    toClip_.at(row, 3);
    // The negated test also returns early when w is NaN.
    if (!(clip[3] > 1e-6f))
        return s;
    s.point = {(clip[0] / clip[3] * 0.5f + 0.5f) * screen_.width,
               (0.5f - clip[1] / clip[3] * 0.5f) * screen_.height};
    s.visible = s.facing > 0.0f;
    return s;
}

} // namespace terrabo
