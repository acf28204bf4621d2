#pragma once

#include "server/PlaceQuery.h"

#include <optional>
#include <string>
#include <string_view>

namespace terrabo::server {

// Where the interactive map opens: on a point at a zoom, or framed to a box.
struct MapView {
    double lon = 0;
    double lat = 0;
    double zoom = 0; // when there is no box
    bool framed = false;
    double west = 0, south = 0, east = 0, north = 0; // east > 180 across the antimeridian
    bool pin = false;                                // points get a pin; areas their name alone
};

// The web map: a page with an SVG map centred on the place, a pin, the name
// and the coordinates, for a screen 320 points wide. When `interactive`, the
// page also loads the vector map served under /map/, which takes the
// picture's place where the browser has WebGL.
class MapPage {
  public:
    // `worldPath` is the index's world map: SVG path data in tenths of a
    // degree, x = longitude, y = -Mercator(latitude).
    explicit MapPage(std::string_view worldPath, bool interactive = false);

    std::string render(std::string_view query, const std::optional<FoundPlace>& place) const;

    // The map's square in degrees of longitude shown around a place.
    static double viewWidth(const FoundPlace& place);

    static MapView view(const FoundPlace& place);

  private:
    // Centred on lon, lat; the pin, if any, at pinLon, pinLat.
    std::string mapSvg(double lon, double lat, double width, bool pin, std::string_view label,
                       double pinLon, double pinLat) const;

    std::string worldDefs_;
    bool interactive_;
};

// The view and the name for the page script, as JSON that is safe inside a
// <script> element.
std::string viewJson(const MapView& view, std::string_view name);

// Mercator in degrees: 0 at the equator, about 179.3 at 85 degrees north.
double mercatorDegrees(double lat);

} // namespace terrabo::server
