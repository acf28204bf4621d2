// Builds the globe's atlas file: the coasts and borders of world-atlas at
// three scales, and the names the globe may show, taken from the gazetteer
// index (countries, seas, regions, cities, deserts, ranges and lakes), so
// they are the names the lookup answers with.
#include "server/Gazetteer.h"
#include "tools/atlas/AtlasBuilder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace terrabo;
using atlasfile::NameKind;
using server::PlaceKind;

namespace {

// With exceptions off, parse returns a discarded value for malformed JSON instead of throwing.
// Both failures print a message and give nothing.
std::optional<nlohmann::json> readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_atlas: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    auto json = nlohmann::json::parse(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>(), nullptr, false);
    if (json.is_discarded()) {
        std::fprintf(stderr, "make_atlas: %s is not JSON\n", path.c_str());
        return std::nullopt;
    }
    return json;
}

// Smaller cities and regions than these never get room on a globe.
constexpr std::uint32_t kMinPeople = 30000;
// Regions are compared with kMinRegionPeople and non-capital settlements with kMinPeople, both
// against importance.
constexpr std::uint32_t kMinRegionPeople = 500000;

// Every country is included, with its area in km² as importance, while places keep their own
// importance. The two scales meet in buildAtlas's single sort.
std::vector<atlas::NameInput> namesOf(const server::Gazetteer& g) {
    std::vector<atlas::NameInput> names;
    for (const server::CountryRecord& c : g.countries()) {
        // Coordinates are stored in 1e-5 degree units and are divided back to degrees.
        names.push_back({std::string(g.text(c.name)), c.latE5 / 1e5, c.lonE5 / 1e5, c.areaKm2,
                         NameKind::Country, 0});
    }
    for (const server::PlaceRecord& p : g.places()) {
        std::optional<NameKind> kind;
        std::uint8_t flags = 0;
        std::uint32_t importance = p.importance;
        // Any kind not listed, a region below 500000, or a non-capital settlement below 30000
        // leaves kind empty, and the place is not named.
        switch (static_cast<PlaceKind>(p.kind)) {
        case PlaceKind::Ocean:
            kind = NameKind::Ocean;
            break;
        case PlaceKind::Sea:
        case PlaceKind::Gulf:
        case PlaceKind::Bay:
            kind = NameKind::Sea;
            break;
        case PlaceKind::Region:
            if (importance >= kMinRegionPeople)
                kind = NameKind::Region;
            break;
        case PlaceKind::Desert:
        case PlaceKind::Range:
            kind = NameKind::Feature;
            break;
        case PlaceKind::Lake:
            kind = NameKind::Feature;
            flags = atlasfile::kWater;
            break;
        case PlaceKind::Settlement:
            // Capitals are kept whatever their size. Only their importance is divided.
            if (p.flags & server::kCapital) {
                kind = NameKind::Capital;
                // The index raises capitals for its search; here people count.
                importance /= server::kCapitalWeight;
            } else if (importance >= kMinPeople) {
                kind = NameKind::City;
            }
            break;
        default:
            break;
        }
        if (kind)
            names.push_back({std::string(g.text(p.name)), p.latE5 / 1e5, p.lonE5 / 1e5, importance,
                             *kind, flags});
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    // Arguments are read in pairs, flag then value. A last unpaired argument is ignored, and a
    // repeated flag keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    // All five flags are required. A missing one prints the usage and exits with 2, while input
    // and output failures below exit with 1.
    for (const char* required :
         {"--countries110", "--countries50", "--countries10", "--index", "--out"})
        if (!args.count(required)) {
            std::fprintf(stderr,
                         "usage: make_atlas --countries110 F --countries50 F --countries10 F "
                         "--index GAZETTEER --out FILE\n");
            return 2;
        }
    std::array<std::vector<atlas::Polyline>, atlasfile::kSourceCount> sources;
    // This order puts 110 at index 0 and 10 last, matching the coarse-to-fine sources buildAtlas
    // expects.
    const char* inputs[] = {"--countries110", "--countries50", "--countries10"};
    for (std::size_t i = 0; i < atlasfile::kSourceCount; ++i) {
        const auto topology = readJson(args[inputs[i]]);
        // An unreadable file and an unusable topology both end here, and readJson has already
        // printed its own reason.
        auto lines = topology ? atlas::topologyLines(*topology) : std::nullopt;
        if (!lines) {
            std::fprintf(stderr, "make_atlas: %s is not a world-atlas topology\n",
                         args[inputs[i]].c_str());
            return 1;
        }
        sources[i] = std::move(*lines);
    }
    std::string error;
    const auto gazetteer = server::Gazetteer::load(args["--index"], &error);
    if (!gazetteer) {
        std::fprintf(stderr, "make_atlas: %s: %s\n", args["--index"].c_str(), error.c_str());
        return 1;
    }
    const std::vector<char> bytes = atlas::buildAtlas(sources, namesOf(*gazetteer));
    // The atlas is written to a side file and renamed into place, so the output path is replaced
    // only after the whole buffer has been written and the stream closed at the end of the block.
    const std::string tmp = args["--out"] + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_atlas: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), args["--out"].c_str()) != 0) {
        std::fprintf(stderr, "make_atlas: cannot write %s\n", args["--out"].c_str());
        return 1;
    }
    return 0;
}
