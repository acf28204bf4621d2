/*
 * Feeds a Metrics object recorded requests, index figures and connection events, then checks lines
 * of the text that render produces. Paths and statuses outside fixed tables fold into one "other"
 * series each, and files under /map/ fold into one route. Series that were never hit are left out.
 * Durations fill a cumulative histogram with a count and a sum.
 */
#include "server/Metrics.h"

#include <gtest/gtest.h>

namespace terrabo::server {
namespace {

// Requires a newline right after the expected text, so an expected value such as 2 cannot match
// the start of 21.
bool has(const std::string& text, const std::string& line) {
    return text.find(line + "\n") != std::string::npos;
}

TEST(Metrics, CountsByRouteAndStatusWithACumulativeHistogram) {
    Metrics m;
    m.record("/zentra/decode.php", 200, 0.0002);
    m.record("/zentra/decode.php", 200, 0.003);
    m.record("/maps", 400, 0.02);
    // Paths and statuses outside the tables share one series each, so no
    // client can make the page grow.
    m.record("/wp-login.php", 404, 2.5);
    m.record("/x/../../etc", 404, 0);
    // 302 is not in the status table, so /apps reports status other.
    m.record("/apps", 302, 0.0001);
    // Every file of the web map counts under one route.
    m.record("/map/tiles/3/4/2.pbf", 200, 0.0001);
    m.record("/map/maplibre-gl.js", 200, 0.0001);
    // /mapx lacks the slash after map, so it lands in other rather than /map/. Together with
    // /wp-login.php and /x/../../etc, that makes three 404s under other.
    m.record("/mapx", 404, 0);
    m.setIndex(21, 4096, 0.0125);
    const std::string text = m.render();

    EXPECT_TRUE(
        has(text, R"(terrabo_http_requests_total{route="/zentra/decode.php",status="200"} 2)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_requests_total{route="/maps",status="400"} 1)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_requests_total{route="other",status="404"} 3)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_requests_total{route="/map/",status="200"} 2)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_requests_total{route="/apps",status="other"} 1)"));
    EXPECT_EQ(text.find("route=\"/apps\",status=\"200\""), std::string::npos)
        << "zero series shown";

    // Each bucket counts everything at or below its bound.
    EXPECT_TRUE(has(text, R"(terrabo_http_request_duration_seconds_bucket{le="0.0001"} 5)"));
    // Tracing the nine durations: 0, 0 and three of 0.0001 give 5 at le 0.0001. 0.0002 makes 6,
    // 0.003 makes 7 and 0.02 makes 8. Nothing more fits under 1, and 2.5 reaches only +Inf, for 9.
    EXPECT_TRUE(has(text, R"(terrabo_http_request_duration_seconds_bucket{le="0.00025"} 6)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_request_duration_seconds_bucket{le="0.005"} 7)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_request_duration_seconds_bucket{le="0.025"} 8)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_request_duration_seconds_bucket{le="1"} 8)"));
    EXPECT_TRUE(has(text, R"(terrabo_http_request_duration_seconds_bucket{le="+Inf"} 9)"));
    EXPECT_TRUE(has(text, "terrabo_http_request_duration_seconds_count 9"));
    // The sum is 0.0002 + 0.003 + 0.02 + 2.5 + 3 × 0.0001 = 2.5235, printed with six decimals.
    EXPECT_TRUE(has(text, "terrabo_http_request_duration_seconds_sum 2.523500"));

    // setIndex took places, bytes and load seconds in that order. Load seconds print with six
    // decimals, as 0.012500.
    EXPECT_TRUE(has(text, "terrabo_index_places 21"));
    EXPECT_TRUE(has(text, "terrabo_index_bytes 4096"));
    EXPECT_TRUE(has(text, "terrabo_index_load_seconds 0.012500"));
}

TEST(Metrics, OpenConnectionsGoUpAndDown) {
    Metrics m;
    m.connectionOpened();
    m.connectionOpened();
    m.connectionClosed();
    // A refused connection goes to its own total and leaves the open count at 2 − 1 = 1.
    m.connectionRefused();
    const std::string text = m.render();
    EXPECT_TRUE(has(text, "terrabo_http_open_connections 1"));
    EXPECT_TRUE(has(text, "terrabo_http_refused_connections_total 1"));
}

} // namespace
} // namespace terrabo::server
