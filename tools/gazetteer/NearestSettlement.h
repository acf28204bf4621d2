#pragma once

#include "tools/gazetteer/Settlements.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace terrabo::gazetteer {

// The settlements on a one-degree grid, to give a peak, a lake or an airport
// the country and region of the nearest one. It keeps a reference to
// `places`, which must outlive it unchanged.
class NearestSettlement {
  public:
    explicit NearestSettlement(const std::vector<Settlement>& places);

    // The nearest within `maxDegrees` (of latitude, longitude scaled to it),
    // or nullptr.
    const Settlement* near(double lat, double lon, double maxDegrees) const;

  private:
    static int64_t cell(double lat, double lon);
    const std::vector<Settlement>& places_;
    std::unordered_map<int64_t, std::vector<size_t>> cells_;
};

} // namespace terrabo::gazetteer
