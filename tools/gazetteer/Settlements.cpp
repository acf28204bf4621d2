/*
 * Reads GeoNames settlements, corrects their region codes against the newer cities.json, and
 * finally hands them to the index writer. `readSettlements` fills `Settlement` records and fails
 * on the first malformed line. `reconcileRegions` matches places to cities.json by country, name
 * and rounded position, counts per country how many matched codes differ, and uses that share to
 * decide what to do with unmatched places. `addSettlements` must run last, since it moves each
 * place out of the vector.
 */
#include "tools/gazetteer/Settlements.h"

#include "server/IndexFormat.h"
#include "tools/gazetteer/TextFields.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

namespace terrabo::gazetteer {
namespace {

// Longer "names" in the alternate names are descriptions, not names.
constexpr size_t kMaxNameBytes = 120;

// Positions are rounded to hundredths of a degree, so 40.7128, -74.0060 gives "US|New
// York|40.71|-74.01"; the two releases match only when both round to the same hundredth.
std::string cityKey(std::string_view country, std::string_view name, double lat, double lon) {
    char where[48];
    std::snprintf(where, sizeof where, "|%.2f|%.2f", lat, lon);
    return std::string(country) + "|" + std::string(name) + where;
}

} // namespace

bool readSettlements(const std::string& text, std::vector<Settlement>& places) {
    size_t lineNo = 0;
    for (std::string_view line : split(text, '\n')) {
        ++lineNo;
        // Files with CRLF endings would otherwise leave '\r' at the end of the last field.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const auto f = split(line, '\t');
        Settlement s;
        server::PlaceInput& p = s.place;
        unsigned long long population = 0;
        // Population is field 14, so at least 15 fields are needed; an empty population counts as
        // zero rather than as malformed.
        if (f.size() < 15 || !number(f[0], p.id) || !number(f[4], p.lat) || !number(f[5], p.lon) ||
            (!f[14].empty() && !number(f[14], population))) {
            std::fprintf(stderr, "make_gazetteer: cities500 line %zu is malformed\n", lineNo);
            return false;
        }
        p.importance = static_cast<uint32_t>(std::min<unsigned long long>(population, UINT32_MAX));
        p.name = f[1];
        p.hasAsciiName = true;
        // The ASCII name always comes first in `otherNames`, before any alternate; region naming
        // reads `otherNames.front()` as that name.
        p.otherNames.emplace_back(f[2]);
        for (std::string_view alt : split(f[3], ','))
            if (!alt.empty() && alt.size() <= kMaxNameBytes)
                p.otherNames.emplace_back(alt);
        p.country = f[8];
        p.region = f[10];
        s.admin2 = f[11];
        s.featureCode = f[7];
        places.push_back(std::move(s));
    }
    return true;
}

void reconcileRegions(std::vector<Settlement>& places, const Json& cities) {
    std::unordered_map<std::string, std::pair<std::string, std::string>> newCode;
    if (cities.is_array())
        for (const Json& c : cities) {
            double lat = 0, lon = 0;
            const std::string latText = gazetteer::textAt(c, "lat");
            const std::string lonText = gazetteer::textAt(c, "lng");
            if (!number(std::string_view(latText), lat) || !number(std::string_view(lonText), lon))
                continue;
            // For a duplicate key `emplace` keeps the first city's codes.
            newCode.emplace(
                cityKey(gazetteer::textAt(c, "country"), gazetteer::textAt(c, "name"), lat, lon),
                std::pair{gazetteer::textAt(c, "admin1"), gazetteer::textAt(c, "admin2")});
        }
    std::map<std::string, std::pair<size_t, size_t>> agreement; // country -> (same, changed)
    std::vector<const std::pair<std::string, std::string>*> found(places.size(), nullptr);
    for (size_t i = 0; i < places.size(); ++i) {
        const server::PlaceInput& p = places[i].place;
        const auto it = newCode.find(cityKey(p.country, p.name, p.lat, p.lon));
        if (it == newCode.end())
            continue;
        found[i] = &it->second;
        auto& [same, changed] = agreement[p.country];
        // Counts, per country, matched places whose admin-1 code stayed the same against those
        // whose code changed.
        ++(it->second.first == p.region ? same : changed);
    }
    for (size_t i = 0; i < places.size(); ++i) {
        Settlement& s = places[i];
        const auto [same, changed] = agreement[s.place.country];
        if (found[i]) {
            s.place.region = found[i]->first;
            s.admin2 = found[i]->second;
        } else if (changed * 20 > same + changed) {
            s.place.region.clear();
            s.admin2.clear();
        }
    }
}

void addSettlements(server::IndexWriter& writer, std::vector<Settlement>&& places) {
    for (Settlement& s : places) {
        // A national capital is what people mean by its name: Washington
        // before the state, San José in Costa Rica before California's.
        if (s.featureCode == "PPLC") {
            s.place.capital = true;
            // Widened to 64 bits before multiplying so the weight cannot overflow, then capped at
            // half the 32-bit range.
            s.place.importance = static_cast<uint32_t>(std::min<uint64_t>(
                uint64_t{s.place.importance} * server::kCapitalWeight, UINT32_MAX / 2));
        }
        writer.addPlace(std::move(s.place));
    }
}

} // namespace terrabo::gazetteer
