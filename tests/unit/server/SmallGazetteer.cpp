/*
 * Builds the small gazetteer the server tests run on. smallGazetteerWriter fills an IndexWriter
 * with settlements, natural features, airports, countries and regions, chosen so that namesakes,
 * folded accents, other names, bounding boxes and decoy names each have a case. smallGazetteer
 * builds the index bytes and loads them in memory; smallGazetteerFile writes the same bytes to a
 * temporary file once per process, for tests that start the server as a separate program.
 */
#include "SmallGazetteer.h"

#include "server/FeatureNames.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

namespace terrabo::server::testing {

IndexWriter smallGazetteerWriter() {
    IndexWriter w;
    // Adds a settlement: population becomes its importance, hasAsciiName is true just when other
    // names are given, and the country and region codes must match entries added further down for
    // the place to show them.
    const auto place = [&](uint32_t id, std::string name, std::vector<std::string> others,
                           double lat, double lon, uint32_t population, std::string country,
                           std::string region) {
        PlaceInput p;
        p.id = id;
        p.name = std::move(name);
        p.hasAsciiName = !others.empty();
        p.otherNames = std::move(others);
        p.lat = lat;
        p.lon = lon;
        p.importance = population;
        p.country = std::move(country);
        p.region = std::move(region);
        w.addPlace(std::move(p));
    };
    // Two settlements named Paris with populations 2138551 and 24782, so a bare "Paris" has a
    // clear first choice and "Paris, Texas" has to be picked by its region.
    place(1, "Paris", {"Paris", "Lutetia", "PAR"}, 48.85341, 2.3488, 2138551, "FR", "11");
    place(2, "Paris", {"Paris"}, 33.66094, -95.55551, 24782, "US", "TX");
    place(3, "London", {"London", "Londres"}, 51.50853, -0.12574, 8961989, "GB", "ENG");
    place(4, "London", {"London"}, 42.98339, -81.23304, 346765, "CA", "08");
    place(5, "Portland", {"Portland"}, 45.52345, -122.67621, 652503, "US", "OR");
    place(6, "Portland", {"Portland"}, 43.66147, -70.25533, 66881, "US", "ME");
    place(7, "Tromsø", {"Tromso", "Romsa"}, 69.6489, 18.95508, 38980, "NO", "56");
    place(8, "São Paulo", {"Sao Paulo"}, -23.5475, -46.63611, 12400232, "BR", "27");
    place(9, "Zürich", {"Zurich", "Zuerich"}, 47.36667, 8.55, 341730, "CH", "ZH");
    place(10, "Bengaluru", {"Bengaluru", "Bangalore"}, 12.97194, 77.59369, 8443675, "IN", "19");
    place(11, "Munich", {"Munich", "München", "Muenchen"}, 48.13743, 11.57549, 1260391, "DE", "02");
    // Dayton lists Venice among its names and has more population than Venice itself (137644
    // against 51298), so the two compete for that name.
    place(12, "Dayton", {"Dayton", "Venice"}, 39.75895, -84.19161, 137644, "US", "OH");
    place(13, "Venice", {"Venice", "Venezia"}, 45.43713, 12.33265, 51298, "IT", "20");
    place(14, "Łódź", {"Lodz"}, 51.75, 19.46667, 768755, "PL", "74");
    place(15, "Ærøskøbing", {"Aeroskobing"}, 54.88803, 10.41117, 951, "DK", "21");
    place(16, "Newark", {"Newark"}, 40.73566, -74.17237, 281944, "US", "NJ");
    place(17, "Londonderry", {"Londonderry", "Derry"}, 54.9981, -7.30934, 83652, "GB", "NIR");
    place(18, "Portlaoise", {"Portlaoise"}, 53.03441, -7.29979, 22050, "IE", "L");
    place(19, "Kraków", {"Krakow", "Cracow"}, 50.06143, 19.93658, 755050, "PL", "77");
    place(20, "Sankt Gallen", {"Sankt Gallen", "St. Gallen"}, 47.42391, 9.37477, 70572, "CH", "SG");
    place(21, "Itá", {"Ita"}, -25.50972, -57.35861, 72000, "PY", "11");
    // Adds a natural feature or airport: the kind is given, the other names come from nameVariants
    // for that name and kind, no region is set, and a bounding box is optional.
    const auto feature = [&](uint32_t id, std::string name, PlaceKind kind, double lat, double lon,
                             uint32_t importance, std::string country,
                             std::optional<BoundingBox> box) {
        PlaceInput p;
        p.id = id;
        p.name = std::move(name);
        p.kind = kind;
        p.lat = lat;
        p.lon = lon;
        p.importance = importance;
        p.country = std::move(country);
        p.box = box;
        p.otherNames = nameVariants(p.name, kind);
        w.addPlace(std::move(p));
    };
    // Seas, lakes and deserts with boxes pass a lookup whose expected point lies inside the box,
    // however far it is from the stored point.
    feature(100, "Lake Baikal", PlaceKind::Lake, 53.5, 108.2, 3000000, "",
            {{51.4, 55.8, 103.6, 109.9}});
    // Its box crosses the 180th meridian.
    feature(101, "Bering Sea", PlaceKind::Sea, 58, -178, 5000000, "",
            {{51.2, 66.3, 162.3, -157.1}});
    // Without a box, Everest and Titicaca can only match by distance from their stored points.
    feature(102, "Mt. Everest", PlaceKind::Peak, 27.98, 86.92, 3750000, "", std::nullopt);
    feature(103, "Sahara", PlaceKind::Desert, 18.6, 0.35, 15000000, "", {{9.3, 34.3, -17.1, 38.5}});
    feature(104, "Nile", PlaceKind::River, 18.1, 30.9, 940000, "", {{15.6, 30.1, 30.3, 34}});
    feature(105, "Lago Titicaca", PlaceKind::Lake, -15.9, -69.4, 7500000, "", std::nullopt);
    // Texas the region, with importance 40000000, shares its name with a small Mexican settlement
    // of importance 600, and serves as the qualifier in "Paris, Texas".
    feature(106, "Texas", PlaceKind::Region, 31.3, -99.3, 40000000, "US",
            {{25.8, 36.5, -106.6, -93.5}});
    feature(107, "Red Sea", PlaceKind::Sea, 20.3, 38.5, 15000000, "", std::nullopt);
    // Niles is one letter longer than the river Nile.
    place(108, "Niles", {"Niles"}, 42.01892, -87.80284, 29803, "US", "IL");
    place(109, "Texas", {"Texas"}, 20.4, -98.9, 600, "MX", "");
    place(110, "Springfield", {"Springfield"}, 39.80172, -89.64371, 114394, "US", "IL");
    place(111, "Springfield", {"Springfield"}, 42.10148, -72.58981, 155929, "US", "MA");
    // A French village whose name differs only in case from the United States' code "US".
    place(112, "Us", {"Us"}, 49.1, 1.97, 1300, "FR", "11");
    place(113, "Rio de Janeiro", {"Rio de Janeiro"}, -22.90642, -43.18223, 6747815, "BR", "21");
    // Built by hand because neither helper sets codes, which the airport needs for JFK and KJFK.
    PlaceInput airport;
    airport.id = 114;
    airport.name = "John F. Kennedy International Airport";
    airport.kind = PlaceKind::Airport;
    airport.lat = 40.64;
    airport.lon = -73.79;
    airport.importance = 200000;
    airport.country = "US";
    airport.region = "NY";
    airport.codes = {"JFK", "KJFK"};
    w.addPlace(airport);
    // Names that a correction, a lake or an airport must not take from a town.
    place(200, "Columbia", {"Columbia"}, 34.00071, -81.03481, 136632, "US", "SC");
    // Lake Erie's importance of 7500000 dwarfs the town's 94831, and Frankfurt Airport's 9000000
    // dwarfs the city's 650000.
    place(201, "Erie", {"Erie"}, 42.12922, -80.08506, 94831, "US", "PA");
    feature(202, "Lake Erie", PlaceKind::Lake, 42.2, -81.2, 7500000, "", std::nullopt);
    place(203, "Frankfurt am Main", {"Frankfurt am Main", "Frankfurt"}, 50.11552, 8.68417, 650000,
          "DE", "05");
    feature(204, "Frankfurt Airport", PlaceKind::Airport, 50.03, 8.56, 9000000, "DE", std::nullopt);
    feature(205, "Ramstein Air Base", PlaceKind::Airport, 49.44, 7.6, 20000, "DE", std::nullopt);
    // Spelt by ear, with particles, in words run together.
    place(206, "Philadelphia", {"Philadelphia"}, 39.95233, -75.16379, 1526006, "US", "PA");
    // The only settlement here with no country code and no region code.
    place(207, "Caracas", {"Caracas"}, 10.48801, -66.87919, 1815679, "", "");
    place(208, "Saint-Germain-en-Laye", {"Saint-Germain-en-Laye"}, 48.89643, 2.09040, 40000, "FR",
          "11");
    place(209, "St. Catharines", {"St. Catharines"}, 43.17126, -79.24267, 133113, "CA", "08");
    place(210, "Fort Worth", {"Fort Worth"}, 32.72541, -97.32085, 895008, "US", "TX");
    // One letter from Kraków, on another continent.
    place(211, "Krakov", {"Krakov"}, -10.2, -50.1, 9000, "BR", "27");

    // Adds a country with its names, codes, centre and area; foreignNames is left empty, and only
    // Colombia, built below, sets it.
    const auto country = [&](std::string code, std::string name, std::vector<std::string> names,
                             std::vector<std::string> codes, double lat, double lon,
                             uint32_t area) {
        w.addCountry({std::move(code),
                      std::move(name),
                      std::move(names),
                      std::move(codes),
                      lat,
                      lon,
                      area,
                      {}});
    };
    country("FR", "France", {"France", "French Republic", "République française"}, {"FR", "FRA"},
            46, 2, 551695);
    // The United States has only the code "US"; "USA" reaches it as a name.
    country("US", "United States", {"United States", "USA", "United States of America"}, {"US"}, 38,
            -97, 9372610);
    country("GB", "United Kingdom", {"United Kingdom", "UK", "Great Britain"}, {"GB", "GBR"}, 54,
            -2, 242900);
    country("CA", "Canada", {"Canada"}, {"CA", "CAN"}, 60, -95, 9984670);
    country("DE", "Germany", {"Germany", "Deutschland"}, {"DE", "DEU"}, 51, 9, 357114);
    country("NO", "Norway", {"Norway", "Norge"}, {"NO", "NOR"}, 62, 10, 323802);
    country("BR", "Brazil", {"Brazil", "Brasil"}, {"BR", "BRA"}, -10, -55, 8515767);
    country("CH", "Switzerland", {"Switzerland", "Schweiz"}, {"CH", "CHE"}, 47, 8, 41284);
    country("IN", "India", {"India", "Bharat"}, {"IN", "IND"}, 20, 77, 3287590);
    country("IT", "Italy", {"Italy", "Italia"}, {"IT", "ITA"}, 42.83, 12.83, 301336);
    country("PL", "Poland", {"Poland", "Polska"}, {"PL", "POL"}, 52, 20, 312679);
    country("DK", "Denmark", {"Denmark", "Danmark"}, {"DK", "DNK"}, 56, 10, 43094);
    country("IE", "Ireland", {"Ireland", "Éire"}, {"IE", "IRL"}, 53, -8, 70273);
    country("PY", "Paraguay", {"Paraguay"}, {"PY", "PRY"}, -23, -58, 406752);
    country("MX", "Mexico", {"Mexico", "México"}, {"MX", "MEX"}, 23, -102, 1964375);
    country("TR", "Türkiye", {"Türkiye", "Republic of Türkiye", "Turkey", "Türkei"}, {"TR", "TUR"},
            39, 35, 783562);
    // "Guyana" is among French Guiana's names in some languages.
    country("GF", "French Guiana", {"French Guiana", "Guyane", "Guyana"}, {"GF", "GUF"}, 4, -53,
            83534);
    country("GY", "Guyana", {"Guyana", "Co-operative Republic of Guyana"}, {"GY", "GUY"}, 5, -59,
            214969);

    // Colombia is "Columbia" in Romanian.
    CountryInput colombia{"CO", "Colombia", {"Colombia"}, {"CO", "COL"}, 4, -72, 1141748, {}};
    colombia.foreignNames = {"Columbia", "Kolumbien"};
    w.addCountry(colombia);

    // Each region is keyed by a country code and a region code, the same pair given to places
    // above, and supplies the region name shown in their labels.
    for (const auto& [c, code, name] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"FR", "11", "Île-de-France"},  {"US", "TX", "Texas"},
             {"US", "OR", "Oregon"},         {"US", "ME", "Maine"},
             {"US", "OH", "Ohio"},           {"US", "NJ", "New Jersey"},
             {"GB", "ENG", "England"},       {"GB", "NIR", "Northern Ireland"},
             {"CA", "08", "Ontario"},        {"NO", "56", "Troms"},
             {"BR", "27", "São Paulo"},      {"CH", "ZH", "Zurich"},
             {"IN", "19", "Karnataka"},      {"DE", "02", "Bavaria"},
             {"IT", "20", "Veneto"},         {"PL", "74", "Łódź Voivodeship"},
             {"DK", "21", "South Denmark"},  {"IE", "L", "Leinster"},
             {"PL", "77", "Lesser Poland"},  {"CH", "SG", "Saint Gallen"},
             {"US", "IL", "Illinois"},       {"US", "MA", "Massachusetts"},
             {"US", "NY", "New York"},       {"BR", "21", "Rio de Janeiro"},
             {"US", "SC", "South Carolina"}, {"US", "PA", "Pennsylvania"},
             {"DE", "05", "Hesse"}})
        w.addRegion({c, code, name});
    // The index also carries a world map; the test tables do not use it.
    w.setWorldMap("M-1800 -1700l3600 0 0 3400-3600 0z");
    return w;
}

// Builds the bytes, copies them into a vector of chars and loads them; a load failure throws with
// the loader's message, so a broken fixture shows at once.
Gazetteer smallGazetteer() {
    const std::string bytes = smallGazetteerWriter().build();
    std::string error;
    auto g = Gazetteer::fromBytes(std::vector<char>(bytes.begin(), bytes.end()), &error);
    if (!g)
        throw std::runtime_error("small gazetteer does not load: " + error);
    return std::move(*g);
}

// A function-local static is built once, on first call, and C++ makes that start-up thread-safe;
// the file is written then and removed by the destructor at normal process exit. The process id in
// the path keeps test processes run at the same time apart.
std::string smallGazetteerFile() {
    struct File {
        std::string path = "/tmp/terrabo-small-gazetteer-" + std::to_string(getpid()) + ".idx";
        File() {
            const std::string bytes = smallGazetteerWriter().build();
            std::ofstream(path, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        ~File() { std::remove(path.c_str()); }
    };
    static const File file;
    return file.path;
}

} // namespace terrabo::server::testing
