#include "tools/gazetteer/RegionPlaces.h"

#include "server/FeatureNames.h"
#include "server/IndexFormat.h"
#include "tools/gazetteer/TextFields.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace terrabo::gazetteer {

using server::BoundingBox;
using server::PlaceKind;

namespace {

// The middle 96% of the members' positions: one misfiled village would
// otherwise stretch a region's box across an ocean.
std::optional<BoundingBox> membersBox(std::vector<double> lats, std::vector<double> lons) {
    if (lats.size() < 3)
        return std::nullopt;
    std::sort(lats.begin(), lats.end());
    std::sort(lons.begin(), lons.end());
    const size_t cut = lats.size() >= 50 ? lats.size() / 50 : 0;
    BoundingBox box{lats[cut], lats[lats.size() - 1 - cut], lons[cut], lons[lons.size() - 1 - cut]};
    // Members on both sides of the 180th meridian (Chukotka, Fiji): the box
    // goes the short way round.
    if (box.lonMax - box.lonMin > 180) {
        double gapStart = 0, gap = 0;
        for (size_t i = 1; i < lons.size(); ++i)
            if (lons[i] - lons[i - 1] > gap) {
                gap = lons[i] - lons[i - 1];
                gapStart = lons[i - 1];
            }
        if (gap > 360 - (box.lonMax - box.lonMin)) {
            const double west = *std::upper_bound(lons.begin(), lons.end(), gapStart);
            box.lonMin = west;
            box.lonMax = gapStart;
        }
    }
    return box;
}

struct RegionStats {
    uint64_t population = 0;
    std::vector<double> lats, lons;
    const Settlement* seat = nullptr;
    const Settlement* largest = nullptr;
    std::vector<const Settlement*> members;
};

struct Namesake {
    uint32_t population = 0; // of the largest settlement known by the name
    uint32_t score = 0;      // how it ranks under that name: less for an alternate
};

Namesake namesake(const RegionStats& r, const std::string& nameKey) {
    Namesake best;
    for (const Settlement* s : r.members) {
        const server::PlaceInput& p = s->place;
        if (p.importance <= best.population)
            continue;
        if (folded(p.name) == nameKey || folded(p.otherNames.front()) == nameKey)
            best = {p.importance, p.importance};
        else if (std::any_of(p.otherNames.begin(), p.otherNames.end(),
                             [&](const std::string& n) { return folded(n) == nameKey; }))
            best = {p.importance, p.importance / server::kAlternateNameWeight};
    }
    return best;
}

} // namespace

void addRegionPlaces(server::IndexWriter& writer, const std::vector<Settlement>& places,
                     const std::vector<RegionName>& names,
                     std::multimap<std::string, LabelPoint>& labels, uint32_t& nextId,
                     size_t& count) {
    std::map<std::string, RegionStats> stats; // "CC|admin1" or "CC|admin1|admin2"
    for (const Settlement& s : places) {
        const server::PlaceInput& p = s.place;
        if (p.region.empty())
            continue;
        const std::string first = p.country + "|" + p.region;
        for (const std::string& key :
             {first, s.admin2.empty() ? std::string() : first + "|" + s.admin2}) {
            if (key.empty())
                continue;
            RegionStats& r = stats[key];
            r.population += p.importance;
            r.lats.push_back(p.lat);
            r.lons.push_back(p.lon);
            const bool isSeat = key == first ? s.featureCode == "PPLA" || s.featureCode == "PPLC"
                                             : s.featureCode == "PPLA2";
            if (isSeat && (!r.seat || p.importance > r.seat->place.importance))
                r.seat = &s;
            if (!r.largest || p.importance > r.largest->place.importance)
                r.largest = &s;
            r.members.push_back(&s);
        }
    }
    std::unordered_map<std::string, uint32_t> settlementByName; // "CC|folded" -> importance
    for (const Settlement& s : places) {
        uint32_t& best = settlementByName[s.place.country + "|" + folded(s.place.name)];
        best = std::max(best, s.place.importance);
    }

    for (const RegionName& r : names) {
        const bool second = !r.admin2.empty();
        const std::string key = r.country + "|" + r.admin1 + (second ? "|" + r.admin2 : "");
        const auto it = stats.find(key);
        const RegionStats* st = it == stats.end() ? nullptr : &it->second;
        const std::string nameKey = folded(r.name);
        server::PlaceInput p;
        p.id = nextId++;
        p.kind = PlaceKind::Region;
        p.name = r.name;
        p.country = r.country;
        p.region = r.admin1;
        // A state outranks the features named after it ("Alaska Range" is
        // also found as "Alaska"), and a county counts for less.
        uint64_t importance = st ? (second ? st->population / 4 : st->population * 2) : 0;
        bool placed = false;
        if (!second) {
            auto [first, last] = labels.equal_range(r.country + "|" + nameKey);
            if (first != last) {
                p.lat = first->second.lat;
                p.lon = first->second.lon;
                first->second.used = true;
                placed = true;
            }
        }
        if (!placed && st) {
            const Settlement* at = st->seat ? st->seat : st->largest;
            p.lat = at->place.lat;
            p.lon = at->place.lon;
            placed = true;
        }
        if (!placed)
            continue;
        if (st)
            p.box = membersBox(st->lats, st->lons);
        // "New York" is the city, whose alternate name that is; "Buenos Aires"
        // too, though the city is not within the province.
        // A city of the same name elsewhere in the country takes the name
        // when it is about as large ("Buenos Aires"), a member of the region
        // even when it is much smaller (Bern); a hamlet never does.
        Namesake city;
        if (const auto same = settlementByName.find(r.country + "|" + nameKey);
            same != settlementByName.end() && uint64_t{same->second} * 3 >= importance)
            city = {same->second, same->second};
        if (st)
            if (const Namesake member = namesake(*st, nameKey);
                member.population > city.population &&
                uint64_t{member.population} * 20 >= importance)
                city = member;
        if (city.population > 0)
            importance = std::min<uint64_t>(importance, city.score / 2);
        p.importance = static_cast<uint32_t>(std::min<uint64_t>(importance, UINT32_MAX / 2));
        // "Departamento de X", "X County": the bare name finds it too.
        for (const std::string& variant : server::nameVariants(r.name, PlaceKind::Region))
            p.otherNames.push_back(variant);
        writer.addPlace(std::move(p));
        ++count;
    }
    // Natural Earth's own first-level regions that GeoNames names differently.
    for (auto& [key, label] : labels) {
        if (label.used)
            continue;
        server::PlaceInput p;
        p.id = nextId++;
        p.kind = PlaceKind::Region;
        p.name = label.name;
        p.country = key.substr(0, 2);
        p.lat = label.lat;
        p.lon = label.lon;
        // A negative rank would shift by a negative count.
        p.importance = 50'000u >> std::clamp(label.scalerank, 0, 10);
        writer.addPlace(std::move(p));
        ++count;
    }
}

} // namespace terrabo::gazetteer
