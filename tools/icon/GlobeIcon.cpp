/*
 * Draws the application icon by supersampling every pixel of a square image. `shade` decides each
 * sample: inside the globe's radius it finds the Earth point under the sample with `earthUnder`,
 * reads the texture through `sample`, lights it from the upper left and adds haze towards the
 * limb; outside, it adds a fading glow. Colours are accumulated premultiplied, averaged, and the
 * image is finally converted to straight alpha.
 */
#include "GlobeIcon.h"

#include <algorithm>
#include <cmath>

namespace terrabo::icon {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

constexpr double kAtmosphere = 0.06;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Bilinear, wrapping round in longitude and clamped at the poles.
Rgb sample(const QImage& earth, LatLon at) {
    const int w = earth.width();
    const int h = earth.height();
    // The -0.5 puts texel centres at whole numbers; at longitude -180, fx is -0.5, so x0 is -1,
    // which wraps to the last column and blends it with the first.
    const double fx = (at.longitude + 180.0) / 360.0 * w - 0.5;
    // The clamp keeps fy non-negative, so truncation in y0 equals the floor; the row below is
    // clamped in `texel`.
    const double fy = std::clamp((90.0 - at.latitude) / 180.0 * h - 0.5, 0.0, h - 1.0);
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(fy);
    const double tx = fx - x0;
    const double ty = fy - y0;
    const auto texel = [&](int x, int y) {
        // Makes negative columns wrap: x = -1 gives w - 1.
        x = ((x % w) + w) % w;
        y = std::min(y, h - 1);
        // The texture was converted to RGB32, so each scan line reads as QRgb values.
        const QRgb p = reinterpret_cast<const QRgb*>(earth.constScanLine(y))[x];
        return Rgb{double(qRed(p)), double(qGreen(p)), double(qBlue(p))};
    };
    const Rgb top = mix(texel(x0, y0), texel(x0 + 1, y0), tx);
    const Rgb bottom = mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), tx);
    return mix(top, bottom, ty);
}

// Premultiplied colour of one sample point, x right and y up in icon units
// (the icon spans -1..1).
void shade(const QImage& earth, double x, double y, double out[4]) {
    const Rgb haze{120, 180, 255};
    const double r = std::hypot(x, y) / kGlobeRadius;
    if (r > 1.0) {
        // Atmosphere: a glow fading out from the limb.
        const double t = (r - 1.0) * kGlobeRadius / kAtmosphere;
        const double alpha = t < 1.0 ? 0.55 * (1.0 - t) * (1.0 - t) : 0.0;
        out[0] = haze.r * alpha;
        out[1] = haze.g * alpha;
        out[2] = haze.b * alpha;
        out[3] = 255.0 * alpha;
        return;
    }
    // Normalised to the unit disc; r ≤ 1 here, so `earthUnder` returns a point.
    const double u = x / kGlobeRadius;
    const double v = y / kGlobeRadius;
    // The max guards against rounding just past the edge.
    const double z = std::sqrt(std::max(0.0, 1.0 - u * u - v * v));
    Rgb colour = sample(earth, *earthUnder(u, v));
    // Sunlight from the upper left, never fully dark so the shape reads on
    // dark panels too.
    const double lx = -0.45, ly = 0.55, lz = 0.70;
    // The light vector is about unit length, so the factor runs from 0.35 to about 1.25; colours
    // above 255 are clamped below.
    const double light = 0.35 + 0.9 * std::max(0.0, u * lx + v * ly + z * lz);
    colour = {colour.r * light, colour.g * light, colour.b * light};
    // Blue haze towards the limb.
    colour = mix(colour, haze, 0.6 * std::pow(1.0 - z, 3.0));
    out[0] = std::min(colour.r, 255.0);
    out[1] = std::min(colour.g, 255.0);
    out[2] = std::min(colour.b, 255.0);
    out[3] = 255.0;
}

} // namespace

std::optional<LatLon> earthUnder(double x, double y, LatLon centre) {
    const double rr = x * x + y * y;
    if (rr > 1.0)
        return std::nullopt;
    const double z = std::sqrt(1.0 - rr);
    const double lat0 = centre.latitude * kDegree;
    // Turn the view back by the centre's latitude: y towards the pole.
    const double north = y * std::cos(lat0) + z * std::sin(lat0);
    const double front = z * std::cos(lat0) - y * std::sin(lat0);
    const double latitude = std::asin(std::clamp(north, -1.0, 1.0)) / kDegree;
    double longitude = centre.longitude + std::atan2(x, front) / kDegree;
    // Brings longitude into [-180, 180): 190 gives 730 mod 360 = 10, minus 180 = -170.
    longitude = std::fmod(longitude + 540.0, 360.0) - 180.0;
    return LatLon{latitude, longitude};
}

QImage globeIcon(const QImage& earthMap, int size) {
    const QImage earth = earthMap.convertToFormat(QImage::Format_RGB32);
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    // Small sizes average more samples per pixel so the edge stays smooth.
    const int grid = std::clamp(512 / size, 3, 8);
    const double pixel = 2.0 / size;
    for (int py = 0; py < size; ++py) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(py));
        for (int px = 0; px < size; ++px) {
            double sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < grid; ++sy)
                for (int sx = 0; sx < grid; ++sx) {
                    // Samples sit at the centres of a grid × grid subdivision of the pixel; y is
                    // flipped because image rows go downward.
                    const double x = -1.0 + (px + (sx + 0.5) / grid) * pixel;
                    const double y = 1.0 - (py + (sy + 0.5) / grid) * pixel;
                    double one[4];
                    shade(earth, x, y, one);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += one[c];
                }
            const double n = grid * grid;
            const auto channel = [&](int c) {
                return static_cast<int>(std::lround(std::clamp(sum[c] / n, 0.0, 255.0)));
            };
            const int a = channel(3);
            // Keeping each colour at or below alpha preserves the premultiplied invariant after
            // rounding.
            line[px] =
                qRgba(std::min(channel(0), a), std::min(channel(1), a), std::min(channel(2), a), a);
        }
    }
    return icon.convertToFormat(QImage::Format_ARGB32);
}

} // namespace terrabo::icon
