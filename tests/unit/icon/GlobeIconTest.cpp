/*
 * Tests the globe icon. earthUnder maps a point on the unit disc, with x to the right and y up, to
 * the latitude and longitude seen there on a globe centred on a given place. Points outside the
 * disc give nothing. globeIcon paints an equirectangular map onto a square icon as a round globe
 * with transparent corners. The icon test uses a map coloured by quarter, so the colour at each
 * sampled point shows whether east, west, north and south land where earthUnder says.
 */
#include "GlobeIcon.h"

#include <gtest/gtest.h>

#include <cmath>

using terrabo::icon::earthUnder;
using terrabo::icon::globeIcon;
using terrabo::icon::kGlobeRadius;
using terrabo::icon::LatLon;

namespace {

struct DiscCase {
    double x, y;
    LatLon centre;
    double latitude, longitude;
};

TEST(GlobeIcon, DiscPointsShowTheRightPlaces) {
    // With the centre at latitude 20, the bottom limb is at 20 - 90 = -70. The top limb lies past
    // the pole at latitude 70, on the far longitude 12 - 180 = -168.
    const double tilt = 90.0 - 20.0;
    // The right limb is 90 degrees east of the centre: 12 + 90 = 102. The pole shows at y = cos 20
    // degrees, about 0.94. x = 0.5 lies asin 0.5 = 30 degrees east, so 170 + 30 = 200, which wraps
    // to -160.
    const DiscCase cases[] = {
        {0, 0, {20, 12}, 20, 12},
        {1, 0, {20, 12}, 0, 102}, // east is on the right
        {-1, 0, {20, 12}, 0, -78},
        {0, -1, {20, 12}, -tilt, 12},                    // south limb
        {0, std::cos(20 * M_PI / 180), {20, 12}, 90, 0}, // the pole leans towards us
        {0, 1, {20, 12}, tilt, -168},                    // past the pole
        {0.5, 0, {0, 170}, 0, 170 + 30},                 // wraps past the date line
        {0, 0, {-33.9, 18.4}, -33.9, 18.4},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " centre "
                                        << c.centre.latitude << "," << c.centre.longitude);
        const auto at = earthUnder(c.x, c.y, c.centre);
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(at->latitude, c.latitude, 1e-6);
        // Longitude has no meaning at a pole, so it is checked only away from them; expected
        // values of 180 or more are shifted down by 360.
        if (std::abs(c.latitude) < 90) {
            const double lon = c.longitude >= 180 ? c.longitude - 360 : c.longitude;
            EXPECT_NEAR(at->longitude, lon, 1e-6);
        }
        EXPECT_GE(at->longitude, -180.0);
        EXPECT_LT(at->longitude, 180.0);
    }
    // (0.8, 0.8) has radius about 1.13 and (0, -1.0001) lies just past the edge, so both fall
    // outside the disc.
    EXPECT_FALSE(earthUnder(0.8, 0.8).has_value());
    EXPECT_FALSE(earthUnder(0, -1.0001).has_value());
}

// A map with a colour per quarter: red in the west, green in the east, and
// blue added in the north.
QImage quarterMap() {
    // Columns left of 180 are red and the rest green; rows above 90 get blue. The test expects the
    // red half to show up at western longitudes.
    QImage map(360, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            map.setPixel(x, y, qRgb(x < 180 ? 200 : 0, x < 180 ? 0 : 200, y < 90 ? 200 : 0));
    return map;
}

TEST(GlobeIcon, PaintsTheMapRightWayRoundOnARoundTransparentIcon) {
    const QImage map = quarterMap();
    for (const int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        const QImage icon = globeIcon(map, size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        // Disc coordinates are scaled by kGlobeRadius and mapped onto pixels, with v flipped
        // because image rows run downwards. For size 48, (0, 0) lands on pixel (24, 24).
        const auto pixelAt = [&](double u, double v) {
            return icon.pixel(static_cast<int>((1 + u * kGlobeRadius) * size / 2),
                              static_cast<int>((1 - v * kGlobeRadius) * size / 2));
        };
        // The corners fall outside the globe and must be fully transparent, while the centre is
        // opaque.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            EXPECT_EQ(qAlpha(icon.pixel(corner)), 0);
        EXPECT_EQ(qAlpha(pixelAt(0, 0)), 255);
        if (size < 48)
            continue; // too few pixels to tell the quarters apart
        for (const auto& [u, v] : {std::pair{0.0, 0.0},
                                   {-0.5, -0.45},
                                   {0.45, -0.5},
                                   {-0.35, 0.4},
                                   {0.5, 0.2},
                                   {-0.6, 0.0}}) {
            SCOPED_TRACE(testing::Message() << "u " << u << " v " << v);
            // Uses earthUnder's default centre; the test expects this to match the view the icon
            // is drawn with.
            const LatLon at = *earthUnder(u, v);
            const QRgb p = pixelAt(u, v);
            EXPECT_EQ(qAlpha(p), 255);
            // The margins of 40 and the blue thresholds leave room for blended colours near the
            // sampled pixels.
            if (at.longitude < 0)
                EXPECT_GT(qRed(p), qGreen(p) + 40);
            else
                EXPECT_GT(qGreen(p), qRed(p) + 40);
            if (at.latitude > 0)
                EXPECT_GT(qBlue(p), 60);
            else
                EXPECT_LT(qBlue(p), 40);
        }
    }
}

} // namespace
