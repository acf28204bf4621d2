#pragma once

#include "base/Vec.h"
#include "engine/math/Mat4.h"

namespace terrabo {

class Camera;

// How the globe lies on the screen in a frame: where a point of its surface
// shows, whether it faces the camera, and how many points a degree spans.
class GlobeView {
  public:
    GlobeView(const Mat4& projection, const Mat4& view, const Mat4& globe, float radius,
              Size screen, float fovYDegrees);
    // From the camera and the globe's world transform.
    static GlobeView of(const Camera& camera, const Mat4& globe, float radius, Size screen);

    struct Spot {
        Vec2 point;       // in points, origin top left, y down
        float facing = 0; // cosine between the surface's normal and the way to the eye
        bool visible = false;
    };
    // A unit vector of the model's globe (see globePoint).
    Spot project(Vec3 unit) const;
    // Points a degree of the surface spans where it is nearest the camera.
    float pointsPerDegree() const { return pointsPerDegree_; }
    // The globe's outline on screen: a circle, origin top left.
    Vec2 discCentre() const { return discCentre_; }
    float discRadius() const { return discRadius_; }
    // The eye in the globe's own frame, in radii from its centre.
    Vec3 eyeInGlobe() const { return eyeInGlobe_; }

  private:
    Mat4 toClip_;
    Mat4 globe_;
    Vec3 centre_, eye_, eyeInGlobe_;
    float radius_;
    Size screen_;
    float pointsPerDegree_ = 0;
    Vec2 discCentre_;
    float discRadius_ = 0;
};

} // namespace terrabo
