/*
 * Reads the region names and Natural Earth label points into plain records. `readRegionNames`
 * turns each JSON item's dotted code into country, admin-1 and, for second-level lists, admin-2,
 * and drops items with the wrong number of parts or no name. `readAdmin1Points` parses
 * tab-separated lines into a multimap keyed by country and folded name, so two points with the
 * same folded name share a key.
 */
#include "tools/gazetteer/Regions.h"

#include "tools/gazetteer/TextFields.h"

namespace terrabo::gazetteer {

std::vector<RegionName> readRegionNames(const Json& list, bool second) {
    std::vector<RegionName> out;
    if (!list.is_array())
        return out;
    for (const Json& item : list) {
        // split's views point into code: it must outlive them.
        const std::string code = gazetteer::textAt(item, "code");
        const auto parts = split(code, '.');
        const std::string name = gazetteer::textAt(item, "name");
        // "US.TX.201" splits into three parts and is kept only when `second` is set; "US.TX" only
        // when it is not; "US" never.
        if (parts.size() != (second ? 3u : 2u) || name.empty())
            continue;
        out.push_back({std::string(parts[0]), std::string(parts[1]),
                       second ? std::string(parts[2]) : std::string(), name});
    }
    return out;
}

std::multimap<std::string, LabelPoint> readAdmin1Points(const std::string& text) {
    std::multimap<std::string, LabelPoint> out; // "CC|folded name"
    for (std::string_view line : split(text, '\n')) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = split(line, '\t');
        LabelPoint p;
        if (f.size() < 5 || !number(f[2], p.lat) || !number(f[3], p.lon))
            continue;
        // The scalerank column may fail to parse without dropping the line.
        number(f[4], p.scalerank);
        p.name = f[1];
        out.emplace(std::string(f[0]) + "|" + folded(f[1]), std::move(p));
    }
    return out;
}

} // namespace terrabo::gazetteer
