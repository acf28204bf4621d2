#pragma once

#include "server/IndexWriter.h"
#include "tools/gazetteer/Regions.h"
#include "tools/gazetteer/Settlements.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace terrabo::gazetteer {

// Regions become places of their own, found by name: their point is Natural
// Earth's label point where it has one, else the seat, else the largest
// member; their importance is their members' population, except that a region
// named after one of its own settlements ("New York", "Paris") yields to it.
// The label points used are marked; those left become regions of their own.
// Ids are taken from `nextId` on; `count` grows by the places added.
void addRegionPlaces(server::IndexWriter& writer, const std::vector<Settlement>& places,
                     const std::vector<RegionName>& names,
                     std::multimap<std::string, LabelPoint>& labels, uint32_t& nextId,
                     size_t& count);

} // namespace terrabo::gazetteer
