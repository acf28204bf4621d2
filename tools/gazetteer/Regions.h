#pragma once

#include "tools/gazetteer/Json.h"

#include <map>
#include <string>
#include <vector>

// The regions by their codes: GeoNames' admin-1 and admin-2 names, and
// Natural Earth's label points of first-level regions.
namespace terrabo::gazetteer {

struct RegionName {
    std::string country;
    std::string admin1;
    std::string admin2; // empty for a first-level region
    std::string name;
};

// admin1.json: [{"code": "US.TX", "name": "Texas"}]; admin2.json:
// [{"code": "US.TX.201", "name": "Harris County"}].
std::vector<RegionName> readRegionNames(const Json& list, bool second);

struct LabelPoint {
    double lat = 0;
    double lon = 0;
    int scalerank = 10;
    std::string name;
    bool used = false;
};

// data/natural-earth/admin1.tsv: country, name, lat, lon, scalerank.
// Keyed "CC|folded name".
std::multimap<std::string, LabelPoint> readAdmin1Points(const std::string& text);

} // namespace terrabo::gazetteer
