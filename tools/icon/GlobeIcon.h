// The application icon: the Earth seen from space, drawn from the same
// texture as the globe in the app.
#pragma once

#include <QImage>

#include <optional>

namespace terrabo::icon {

struct LatLon {
    double latitude;  // degrees, north positive
    double longitude; // degrees in [-180, 180), east positive
};

// Share of the icon's half width the globe takes; the rest is atmosphere and
// the margin icon themes expect.
inline constexpr double kGlobeRadius = 0.86;

// The point of the Earth under the disc's centre.
inline constexpr LatLon kIconCentre{20.0, 12.0};

// Where the Earth shows at a point of the disc (x right, y up, the disc of
// radius 1 at the origin), seen from above `centre`; none off the disc.
std::optional<LatLon> earthUnder(double x, double y, LatLon centre = kIconCentre);

// A size x size icon: the shaded globe with a thin atmosphere, transparent
// around it. `earth` is an equirectangular map, longitude -180 at its left.
QImage globeIcon(const QImage& earth, int size);

} // namespace terrabo::icon
