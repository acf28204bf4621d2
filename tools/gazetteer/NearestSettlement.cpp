/*
 * Finds the settlement nearest a point. The constructor files each place into a one-degree cell,
 * and a query searches the cells around the point within its degree limit.
 */
#include "tools/gazetteer/NearestSettlement.h"

#include <cmath>

namespace terrabo::gazetteer {

NearestSettlement::NearestSettlement(const std::vector<Settlement>& places) : places_(places) {
    for (size_t i = 0; i < places.size(); ++i)
        cells_[cell(places[i].place.lat, places[i].place.lon)].push_back(i);
}

const Settlement* NearestSettlement::near(double lat, double lon, double maxDegrees) const {
    const Settlement* best = nullptr;
    // Distances are compared squared in degrees, with longitude scaled by cos(lat). Starting at
    // the limit means only places strictly closer than maxDegrees count.
    double bestDistance = maxDegrees * maxDegrees;
    // Both 0.3 and 0.5 round up to 1, so a 3×3 block of cells is searched.
    const int reach = static_cast<int>(std::ceil(maxDegrees));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const auto it = cells_.find(cell(lat + dy, lon + dx));
            if (it == cells_.end())
                continue;
            for (const size_t i : it->second) {
                const server::PlaceInput& p = places_[i].place;
                const double y = p.lat - lat;
                const double x = (p.lon - lon) * std::cos(lat * M_PI / 180);
                if (x * x + y * y < bestDistance) {
                    bestDistance = x * x + y * y;
                    best = &places_[i];
                }
            }
        }
    return best;
}

int64_t NearestSettlement::cell(double lat, double lon) {
    // Longitudes stay well inside ±1000, so each cell gets its own key: (51.5, -0.1) gives 51 *
    // 1000 + (-1) = 50,999.
    return static_cast<int64_t>(std::floor(lat)) * 1000 + static_cast<int64_t>(std::floor(lon));
}

} // namespace terrabo::gazetteer
