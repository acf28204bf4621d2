#pragma once

#include "server/IndexFormat.h"
#include "server/IndexWriter.h"
#include "tools/gazetteer/NearestSettlement.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The peaks, rivers, lakes, seas, deserts and the like that
// tools/gazetteer/natural_earth.py extracts from Natural Earth.
namespace terrabo::gazetteer {

// How much a feature counts against places of the same name, by its kind
// and Natural Earth's scale rank (0 for the largest): a desert or a sea of
// the first rank outweighs a city of millions, a river less so, so that
// "Mississippi" stays the state and "Nile" is the river.
uint32_t featureImportance(server::PlaceKind kind, int scalerank);

// data/natural-earth/features.tsv: kind, name, alternate names, lat, lon,
// latMin, latMax, lonMin, lonMax, scalerank, elevation, context.
// A small feature of its own country takes that of the nearest settlement.
// False, after saying which line, when a line is malformed.
bool addFeatures(server::IndexWriter& writer, const std::string& text,
                 const NearestSettlement& nearest, uint32_t& nextId, size_t& count);

} // namespace terrabo::gazetteer
