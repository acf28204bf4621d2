#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace terrabo::server {

// Distance along the Earth's surface between two points in degrees, in km.
inline double kilometres(double lat1, double lon1, double lat2, double lon2) {
    const double r = std::numbers::pi / 180;
    const double a =
        std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
        std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6371 * std::asin(std::sqrt(std::min(1.0, a)));
}

} // namespace terrabo::server
