/*
 * Renders the HTML page for a lookup. The page has a header, a static SVG world map centred and
 * scaled on the place with a pin on it, and the place's coordinates. The constructor filters the
 * land path once into worldDefs_, which every mapSvg call reuses. render picks the title and
 * subtitle by kind, the centre from the box when there is one and the width from viewWidth. When
 * interactive, it also embeds a JSON view built by view and viewJson, plus the MapLibre scripts.
 * Map y values are Mercator degrees, negated because SVG y grows downward.
 */
#include "server/MapPage.h"

#include "server/HtmlText.h"
#include "server/JsonText.h"
#include "server/LookupAnswer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace terrabo::server {
namespace {

constexpr double kPageWidth = 320; // points
constexpr double kMapHeight = 360; // points
constexpr double kCityWidth = 24;  // degrees of longitude across the map
constexpr double kMaxLat = 85;
constexpr double kSettlementZoom = 10;
constexpr double kPointZoom = 8; // coordinates may be anywhere, sea included

constexpr const char* kStyle =
    "html,body{margin:0;background:#0b1d33;color:#f2f5f8;"
    "font:15px/1.35 'Liberation Sans',Arial,Helvetica,sans-serif}"
    "body{max-width:480px}"
    "header{padding:10px 12px 8px}"
    "h1{font-size:21px;margin:0;overflow-wrap:anywhere}"
    ".sub{color:#b8c7d9;font-size:13px;margin-top:2px}"
    ".map{position:relative}"
    ".map>svg{display:block;width:100%;height:auto;aspect-ratio:320/360;background:#8fc1e3}"
    // The live map is drawn hidden over the picture and shown once drawn.
    "#live{position:absolute;inset:0;visibility:hidden}"
    // Live, the map takes the height the header, coordinates and credits leave.
    "body.live{max-width:none;display:flex;flex-direction:column;height:100vh}"
    ".map.live{flex:1 1 auto;min-height:240px}"
    ".map.live #live{visibility:visible}"
    ".land{fill:#f1ecdb;stroke:#9a8d70;stroke-width:.7;stroke-linejoin:round;"
    "vector-effect:non-scaling-stroke}"
    ".coords{font-size:17px;padding:10px 12px 4px;font-variant-numeric:tabular-nums}"
    ".hint{font-size:13px;color:#b8c7d9;padding:0 12px 6px}"
    ".credit{font-size:11px;color:#8ca0b8;padding:6px 12px 12px}";

// Fixed point with exactly `decimals` digits after the point, for example number(2.5, 4) gives
// "2.5000".
std::string number(double value, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Absolute values with hemisphere letters, for example (-33.8688, 151.2093) gives "33.8688° S,
// 151.2093° E". Zero counts as N or E.
std::string coordinatesText(double lat, double lon) {
    return number(std::abs(lat), 4) + "\u00B0 " + (lat < 0 ? "S" : "N") + ", " +
           number(std::abs(lon), 4) + "\u00B0 " + (lon < 0 ? "W" : "E");
}

// The title is escaped here, but body goes in as it is, so callers escape their own parts. Only
// the live page loads the MapLibre stylesheet and the two deferred scripts.
std::string page(std::string_view title, std::string_view body, bool live = false) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=320, initial-scale=1\">"
                      "<title>";
    out += escapeHtml(title);
    out += " \u2013 Terrabo map</title>";
    if (live)
        out += "<link rel=\"stylesheet\" href=\"/map/maplibre-gl.css\">";
    out += "<style>";
    out += kStyle;
    out += "</style></head><body>";
    out += body;
    out += "<div class=\"credit\">Map data: Natural Earth. Places: GeoNames (CC BY 4.0), "
           "world-countries.</div>";
    if (live)
        out += "<script src=\"/map/maplibre-gl.js\" defer></script>"
               "<script src=\"/map/map.js\" defer></script>";
    out += "</body></html>\n";
    return out;
}

} // namespace

// Mercator y in degrees, so it shares units with longitude: ln(tan(45° + lat/2)) turned from
// radians. For example 0 gives 0 and 60 gives about 75.5.
double mercatorDegrees(double lat) {
    const double phi = std::clamp(lat, -kMaxLat, kMaxLat) * std::numbers::pi / 180;
    return std::log(std::tan(std::numbers::pi / 4 + phi / 2)) * 180 / std::numbers::pi;
}

MapPage::MapPage(std::string_view worldPath, bool interactive) : interactive_(interactive) {
    worldDefs_ = "<defs><path id=\"w\" class=\"land\" transform=\"scale(0.1)\" d=\"";
    // The index writes only these; anything else would end the attribute.
    for (const char c : worldPath)
        if ((c >= '0' && c <= '9') || c == '-' || c == ' ' || c == 'M' || c == 'l' || c == 'z')
            worldDefs_ += c;
    // The path is scaled by 0.1 into degrees. Copies at -360, 0 and +360 keep the picture filled
    // when a view crosses the 180th meridian.
    worldDefs_ += "\"/></defs><use href=\"#w\" x=\"-360\"/><use href=\"#w\"/>"
                  "<use href=\"#w\" x=\"360\"/>";
}

// Width in degrees of longitude for the static map. For example, a country of 640,000 km² with no
// box gives sqrt = 800 km, /111 ≈ 7.2 degrees, ×4 ≈ 28.8, inside the 10 to 200 range.
double MapPage::viewWidth(const FoundPlace& place) {
    if (place.bbox) {
        // The whole box, with a margin; its height counts through Mercator.
        const BoundingBox& b = *place.bbox;
        // The Mercator height times 320/360 is the width that shows the whole height at the
        // picture's shape.
        const double tall =
            (mercatorDegrees(b.latMax) - mercatorDegrees(b.latMin)) * kPageWidth / kMapHeight;
        return std::clamp(std::max(b.lonSpan(), tall) * 1.25, 2.0, 360.0);
    }
    // Places, coordinates and countries with no area all get a fixed 24 degrees.
    if (place.kind != FoundPlace::Kind::Country || place.areaKm2 <= 0)
        return kCityWidth;
    // A square of the country's area, four times over, for its neighbours.
    const double sideDegrees = std::sqrt(place.areaKm2) / 111.0;
    return std::clamp(sideDegrees * 4, 10.0, 200.0);
}

MapView MapPage::view(const FoundPlace& place) {
    MapView v;
    v.lon = place.lon;
    v.lat = place.lat;
    if (place.bbox) {
        const BoundingBox& b = *place.bbox;
        v.framed = true;
        v.west = b.lonMin;
        // East is lonMin plus the span, so a box crossing the 180th meridian has an east beyond
        // 180.
        v.east = b.lonMin + b.lonSpan();
        v.south = b.latMin;
        v.north = b.latMax;
    } else if (place.kind == FoundPlace::Kind::Country) {
        // No box: a square around the centre, as wide as the picture shows.
        const double half = viewWidth(place) / 2;
        // The half width is applied in Mercator degrees around the centre's y. lat, the inverse of
        // mercatorDegrees, turns each edge back to latitude, so the frame is square on the map.
        const double y = mercatorDegrees(place.lat);
        const auto lat = [](double mercator) {
            return std::atan(std::sinh(mercator * std::numbers::pi / 180)) * 180 / std::numbers::pi;
        };
        v.framed = true;
        v.west = place.lon - half;
        v.east = place.lon + half;
        v.south = std::max(lat(y - half), -kMaxLat);
        v.north = std::min(lat(y + half), kMaxLat);
    } else {
        v.pin = true;
        // Places and coordinates get only a centre, a zoom and a pin.
        v.zoom = place.kind == FoundPlace::Kind::Coordinates ? kPointZoom : kSettlementZoom;
    }
    return v;
}

// Either bounds as [west, south, east, north] or a zoom, then the pin flag. For example a pinned
// place gives {"name":"Paris","lon":2.35220,"lat":48.85660,"zoom":10.0,"pin":true}.
std::string viewJson(const MapView& view, std::string_view name) {
    std::string out = "{\"name\":";
    appendJsonString(out, name, JsonIn::Script);
    out += ",\"lon\":" + number(view.lon, 5) + ",\"lat\":" + number(view.lat, 5);
    if (view.framed)
        out += ",\"bounds\":[" + number(view.west, 4) + "," + number(view.south, 4) + "," +
               number(view.east, 4) + "," + number(view.north, 4) + "]";
    else
        out += ",\"zoom\":" + number(view.zoom, 1);
    out += view.pin ? ",\"pin\":true}" : ",\"pin\":false}";
    return out;
}

std::string MapPage::mapSvg(double lon, double lat, double width, bool pin, std::string_view label,
                            double pinLon, double pinLat) const {
    // Height follows the 320:360 page shape, for example a width of 24 gives 27 Mercator degrees.
    const double height = width * kMapHeight / kPageWidth;
    const double limit = mercatorDegrees(kMaxLat);
    double centreY = -mercatorDegrees(lat);
    // A view taller than the clamped world is centred on the equator. Otherwise the centre is
    // moved just enough to keep the view inside ±limit.
    if (height >= 2 * limit)
        centreY = 0;
    else
        centreY = std::clamp(centreY, -limit + height / 2, limit - height / 2);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    svg += number(lon - width / 2, 4) + " " + number(centreY - height / 2, 4) + " " +
           number(width, 4) + " " + number(height, 4);
    svg += "\" role=\"img\" aria-label=\"";
    svg += escapeHtml(label);
    svg += "\">";
    svg += worldDefs_;
    if (pin) {
        // Drawn in screen points, its tip on the place.
        const double scale = width / kPageWidth;
        // Near the 180th meridian the pin may lie on the map's copy beyond it.
        if (pinLon - lon > 180)
            pinLon -= 360;
        else if (pinLon - lon < -180)
            pinLon += 360;
        // With this scale one pin unit is one page point at any width, and the path's tip sits at
        // 0,0.
        svg += "<g transform=\"translate(" + number(pinLon, 5) + " " +
               number(-mercatorDegrees(pinLat), 5) + ") scale(" + number(scale, 6) + ")\">";
        svg += "<path d=\"M0 0C-2-6-8-10-8-16a8 8 0 1 1 16 0c0 6-6 10-8 16z\" fill=\"#e0322d\" "
               "stroke=\"#ffffff\" stroke-width=\"1.5\"/>"
               "<circle cy=\"-16\" r=\"3\" fill=\"#ffffff\"/></g>";
    }
    svg += "</svg>";
    return svg;
}

std::string MapPage::render(std::string_view query, const std::optional<FoundPlace>& place) const {
    // An empty query and an unmatched one get different messages over an unpinned 360-degree world
    // view centred at 20° N.
    if (!place) {
        std::string body = "<header><h1>Place not found</h1><div class=\"sub\">";
        body += query.empty() ? std::string("Nothing was asked for.")
                              : "Nothing matches \u201C" + escapeHtml(query) + "\u201D.";
        body += "</div></header>";
        body += mapSvg(0, 20, 360, false, "World map", 0, 20);
        body += "<div class=\"hint\">Try a city or a country, such as Paris or Paris, Texas, "
                "or coordinates such as 12.972,77.595.</div>";
        return page("Not found", body);
    }

    std::string title, subtitle;
    switch (place->kind) {
    case FoundPlace::Kind::Place:
        title = place->name;
        // Region, then country, each added only when non-empty and different from the title and
        // from the subtitle so far. For example "Texas, United States", or nothing for Monaco in
        // Monaco, Monaco.
        for (const std::string* part : {&place->region, &place->country})
            if (!part->empty() && *part != title && *part != subtitle)
                subtitle += (subtitle.empty() ? "" : ", ") + *part;
        break;
    case FoundPlace::Kind::Country:
        title = place->name;
        subtitle = "Country";
        break;
    case FoundPlace::Kind::Coordinates:
        title = formatDegrees(place->lat) + ", " + formatDegrees(place->lon);
        subtitle = "Coordinates";
        break;
    }
    std::string body = "<header><h1>" + escapeHtml(title) + "</h1><div class=\"sub\">" +
                       escapeHtml(subtitle) + "</div></header>";
    // An area is framed around its box; the pin stays on its label point.
    double centreLon = place->lon, centreLat = place->lat;
    if (const auto& b = place->bbox) {
        // Centre longitude is lonMin plus half the span, wrapped below 180: lonMin 170 with span
        // 30 gives 185, then -175. Centre latitude is the Mercator midpoint turned back to
        // latitude.
        centreLon = b->lonMin + b->lonSpan() / 2;
        if (centreLon > 180)
            centreLon -= 360;
        centreLat = std::clamp(
            std::atan(std::sinh((mercatorDegrees(b->latMin) + mercatorDegrees(b->latMax)) / 2 *
                                std::numbers::pi / 180)) *
                180 / std::numbers::pi,
            -kMaxLat, kMaxLat);
    }
    body += "<div class=\"map\" id=\"map\">";
    body += mapSvg(centreLon, centreLat, viewWidth(*place), true, "Map of " + title, place->lon,
                   place->lat);
    body += "</div>";
    body += "<div class=\"coords\">" + coordinatesText(place->lat, place->lon) + "</div>";
    // The JSON sits in a non-running script element, which is why viewJson escapes the name for
    // Script. Coordinates get an empty name.
    if (interactive_) {
        body += "<script type=\"application/json\" id=\"place\">";
        body += viewJson(view(*place), place->kind == FoundPlace::Kind::Coordinates ? "" : title);
        body += "</script>";
    }
    return page(title, body, interactive_);
}

} // namespace terrabo::server
