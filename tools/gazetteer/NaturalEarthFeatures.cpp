/*
 * Turns the tab-separated feature table into index places. For each line, addFeatures maps the
 * kind name to a PlaceKind and scores the feature with featureImportance, plus a bonus for a
 * larger box. It then collects names and variants, and gives small features of some kinds the
 * country and region of a nearby settlement. One malformed line stops the whole load.
 */
#include "tools/gazetteer/NaturalEarthFeatures.h"

#include "server/BoundingBox.h"
#include "server/FeatureNames.h"
#include "server/PlaceQuery.h"
#include "tools/gazetteer/TextFields.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace terrabo::gazetteer {

using server::BoundingBox;
using server::PlaceKind;

namespace {

// The kinds as tools/gazetteer/natural_earth.py writes them.
std::optional<PlaceKind> kindNamed(std::string_view name) {
    // "archipelago" is matched by hand before the kinds' own names are searched; an empty name
    // never matches.
    if (name == "archipelago")
        return PlaceKind::Archipelago;
    for (uint8_t k = 0; k < server::kPlaceKindCount; ++k) {
        const auto kind = static_cast<PlaceKind>(k);
        if (!name.empty() && server::placeKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

// The kinds that, when small, take the country and region of the settlement near them.
bool hasOwnCountry(PlaceKind kind) {
    switch (kind) {
    case PlaceKind::Peak:
    case PlaceKind::Volcano:
    case PlaceKind::Lake:
    case PlaceKind::Reservoir:
    case PlaceKind::Island:
    case PlaceKind::Park:
    case PlaceKind::Cape:
    case PlaceKind::Waterfall:
    case PlaceKind::Playa:
        return true;
    default:
        return false;
    }
}

} // namespace

uint32_t featureImportance(PlaceKind kind, int scalerank) {
    // The scale rank, clamped to 0..12, halves the base once per step: 30,000,000 at 0, 3,750,000
    // at 3 and 7,324 at 12. The kind then divides it, so a river of rank 3 gets 3,750,000 / 16 =
    // 234,375.
    const uint32_t base = 30'000'000u >> std::clamp(scalerank, 0, 12);
    switch (kind) {
    case PlaceKind::River:
    case PlaceKind::Park:
        return base / 16;
    case PlaceKind::Area:
    case PlaceKind::Basin:
    case PlaceKind::Plain:
    case PlaceKind::Valley:
    case PlaceKind::Delta:
        return base / 32;
    case PlaceKind::Peak:
    case PlaceKind::Volcano:
    case PlaceKind::Cape:
    case PlaceKind::Waterfall:
    case PlaceKind::Playa:
        return base / 4;
    case PlaceKind::Island:
    case PlaceKind::Lake:
    case PlaceKind::Reservoir:
        return base / 2;
    default:
        return base;
    }
}

bool addFeatures(server::IndexWriter& writer, const std::string& text,
                 const NearestSettlement& nearest, uint32_t& nextId, size_t& count) {
    size_t lineNo = 0;
    for (std::string_view line : split(text, '\n')) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = split(line, '\t');
        server::PlaceInput p;
        // A line needs at least 12 fields, and its kind, name, lat, lon and scale rank must all
        // parse.
        const auto kind = f.size() >= 12 ? kindNamed(f[0]) : std::nullopt;
        int scalerank = 10;
        if (!kind || f[1].empty() || !number(f[3], p.lat) || !number(f[4], p.lon) ||
            !number(f[9], scalerank)) {
            std::fprintf(stderr, "make_gazetteer: features line %zu is malformed\n", lineNo);
            return false;
        }
        // Missing or unparsable bounds leave p.box empty.
        BoundingBox box;
        // A box upside down is none: its negative span would wrap the importance.
        if (number(f[5], box.latMin) && number(f[6], box.latMax) && number(f[7], box.lonMin) &&
            number(f[8], box.lonMax) && box.latMin <= box.latMax)
            p.box = box;
        p.id = nextId++;
        p.kind = *kind;
        p.name = f[1];
        // Where there is a box, one percent is added per degree of latitude span plus lonSpan,
        // capped at 50 degrees, so the bonus is at most +50%. An importance of 234,375 with spans
        // of 10 and 15 gains 58,593, giving 292,968.
        p.importance = featureImportance(*kind, scalerank);
        // Of two rivers named Colorado, the longer.
        if (p.box)
            p.importance += static_cast<uint32_t>(
                p.importance / 100.0 *
                std::min(50.0, p.box->latMax - p.box->latMin + p.box->lonSpan()));
        std::vector<std::string> names{p.name};
        // Alternate names are separated by ';', and empty ones are dropped.
        for (std::string_view alt : split(f[2], ';'))
            if (!alt.empty())
                names.emplace_back(alt);
        // Variants of every name, the main one included, go to otherNames.
        for (const std::string& n : names) {
            if (n != p.name)
                p.otherNames.push_back(n);
            for (std::string& v : server::nameVariants(n, *kind))
                p.otherNames.push_back(std::move(v));
        }
        // A peak is known by its bare name as much as with "Mount": the
        // shortest variant of its own name counts as its own.
        if ((*kind == PlaceKind::Peak || *kind == PlaceKind::Volcano) && !p.otherNames.empty()) {
            // This applies only when the feature already has other names; the shortest variant of
            // its own name is put first.
            const auto own = server::nameVariants(p.name, *kind);
            if (!own.empty()) {
                const auto shortest =
                    std::min_element(own.begin(), own.end(), [](const auto& a, const auto& b) {
                        return a.size() < b.size();
                    });
                p.otherNames.insert(p.otherNames.begin(), *shortest);
                p.hasAsciiName = true;
            }
        }
        // A feature is small when it has no box, or when both of its spans are under 2 degrees;
        // the settlement must then lie within 0.5 degrees.
        const bool small = !p.box || (p.box->latMax - p.box->latMin < 2 && p.box->lonSpan() < 2);
        if (hasOwnCountry(*kind) && small)
            if (const Settlement* s = nearest.near(p.lat, p.lon, 0.5)) {
                p.country = s->place.country;
                p.region = s->place.region;
            }
        writer.addPlace(std::move(p));
        ++count;
    }
    // The result is true even when the text held no feature lines.
    return true;
}

} // namespace terrabo::gazetteer
