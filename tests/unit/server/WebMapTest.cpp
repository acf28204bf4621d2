// The web map: its files served from memory by exact name, gzip where the
// client takes it, open sea as empty tiles, and the page's framing of each
// kind of place.
#include "RawHttp.h"
#include "SmallGazetteer.h"

#include "server/HttpServer.h"
#include "server/MapAssets.h"
#include "server/MapPage.h"
#include "server/PlaceQuery.h"
#include "server/Service.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace terrabo::server {
namespace {

// Inflates in one call into a 1 MiB buffer. Adding 16 to the 15-bit window makes zlib expect a
// gzip header and trailer. Output that does not end cleanly, including output past 1 MiB, gives a
// marker string that no expected body equals.
std::string gunzip(const std::string& packed) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return "<inflateInit2 failed>";
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // total_out counts the bytes actually written, so the buffer is cut back to them before the
    // stream is freed.
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "<not gzip>";
}

// Text that compresses well, as the library and the glyphs do.
std::string script() {
    // 400 lines of 32 bytes each, 12,800 bytes in all, built from only seven distinct lines. This
    // lets the tests expect gzip to shrink it below a fifth of its size.
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "map.addLayer({ id: 'layer" + std::to_string(i % 7) + "' });\n";
    return text;
}

// A name must be a plain relative path of non-empty segments. It may not start with a slash or a
// dot, and may not hold blanks, percent signs, query marks or backslashes.
TEST(MapAssets, NamesAreExactAndCannotLeaveTheFolder) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"map.js", true},
        {"tiles/3/4/2.pbf", true},
        {"fonts/Sans-Regular/0-255.pbf", true},
        {"maplibre-gl.css", true},
        {"", false},
        {"..", false},
        {"../server/gazetteer.idx", false},
        {"tiles/../../etc/passwd", false},
        {"./map.js", false},
        {".hidden", false},
        {"fonts/.cache", false},
        {"/map.js", false},
        {"tiles//1.pbf", false},
        {"tiles/", false},
        {"Sans Regular/0-255.pbf", false},
        {"%2e%2e/x", false},
        {"map.js?x=1", false},
        {"a\\b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAssetName(c.name), c.ok) << c.name;
}

// A tile name is tiles/z/x/y.pbf, with x and y below 2 to the power z. At zoom 3 the grid runs
// from 0 to 7, so 8 is refused, and at zoom 12 the last column is 4095. Leading zeros, negative or
// very large zooms, other extensions and wrong segment counts are refused too.
TEST(MapAssets, TileNamesInsideTheGridOnly) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"tiles/0/0/0.pbf", true},     {"tiles/3/7/7.pbf", true},
        {"tiles/12/4095/0.pbf", true}, {"tiles/3/8/0.pbf", false},
        {"tiles/3/0/8.pbf", false},    {"tiles/1/2/0.pbf", false},
        {"tiles/03/0/0.pbf", false},   {"tiles/25/0/0.pbf", false},
        {"tiles/-1/0/0.pbf", false},   {"tiles/3/7.pbf", false},
        {"tiles/3/1/1/1.pbf", false},  {"tiles/3/1/1.mvt", false},
        {"tiles/a/1/1.pbf", false},    {"tiles/3/1/.pbf", false},
        {"fonts/3/1/1.pbf", false},    {"tiles/99999999/0/0.pbf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTileName(c.name), c.ok) << c.name;
}

// The header is a comma-separated list, matched without regard to case, with blanks ignored. gzip
// with a zero q in any spelling is a refusal. x-gzip, gzipped and a bare wildcard do not count as
// gzip.
TEST(MapAssets, GzipOnlyWhereTheClientTakesIt) {
    const struct {
        const char* header;
        bool ok;
    } cases[] = {
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"br, GZIP", true},
        {" gzip ;q=0.5", true},
        {"deflate, gzip;q=1.0", true},
        {"gzip;q=0", false},
        {"gzip;q=0.000", false},
        {"deflate, br", false},
        {"x-gzip", false},
        {"", false},
        {"*", false},
        {"gzipped", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptsGzip(c.header), c.ok) << c.header;
}

class MapFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is named from the process id and the test name, so parallel runs and separate
        // tests never share files. Anything left from an earlier run is removed before writing.
        dir = std::filesystem::temp_directory_path() /
              ("terrabo-map-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // map.js gets a ready-made .gz copy and the stylesheet gets none, so the test can tell
        // that loading does not compress.
        write("map.js", script());
        write("map.js.gz", gzip(script()));
        write("maplibre-gl.css", script()); // no copy made at build time
        write("tiles/2/1/1.pbf", std::string("\x1a\x05land", 7));
        // These three names are not asset names, and the empty folder below holds no file, so load
        // must skip all four.
        write(".hidden", "secret");
        write("with blank.js", "x");
        std::filesystem::create_directories(dir / "empty");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& body) {
        // Parent folders are made first so nested names can be written. The stream is a temporary,
        // so it is closed and flushed before the statement ends.
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << body;
    }

    std::filesystem::path dir;
};

TEST_F(MapFolder, LoadsEveryFileWithAnAssetNameOnceWithItsCompressedCopy) {
    std::string error;
    const auto assets = MapAssets::load(dir.string(), &error);
    ASSERT_TRUE(assets) << error;
    // Three assets: map.js, the stylesheet and the tile. The .gz file is attached to map.js rather
    // than counted on its own.
    EXPECT_EQ(assets->count(), 3u);
    const MapAssets::Asset* js = assets->find("map.js");
    ASSERT_TRUE(js);
    EXPECT_EQ(js->body, script());
    EXPECT_EQ(js->contentType, "text/javascript; charset=utf-8");
    EXPECT_EQ(gunzip(js->gzipped), script());
    EXPECT_FALSE(assets->find("map.js.gz")) << "a copy is not a file of its own";
    // Compressing is the build's work, not the start's.
    const MapAssets::Asset* css = assets->find("maplibre-gl.css");
    ASSERT_TRUE(css);
    EXPECT_TRUE(css->gzipped.empty());
    const MapAssets::Asset* tile = assets->find("tiles/2/1/1.pbf");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->contentType, "application/x-protobuf");
    EXPECT_TRUE(tile->gzipped.empty());
    // Lookups go by exact name, so a folder, a partial path, an escape or a case variant finds
    // nothing.
    for (const char* absent : {".hidden", "with blank.js", "empty", "tiles", "../map.js", "MAP.JS"})
        EXPECT_FALSE(assets->find(absent)) << absent;
}

TEST_F(MapFolder, AMissingFolderIsAnError) {
    std::string error;
    EXPECT_FALSE(MapAssets::load((dir / "nothing").string(), &error));
    // The error text has to name the missing folder.
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;
}

class WebMapService : public ::testing::Test {
  protected:
    // Built once and shared by every test in the suite.
    static void SetUpTestSuite() {
        gazetteer = new Gazetteer(testing::smallGazetteer());
        assets = new MapAssets();
        assets->add("map.js", script());
        assets->add("tiles/7/64/43.pbf", "tile");
        service = new Service(*gazetteer, assets);
        plain = new Service(*gazetteer);
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation, so each service goes before the gazetteer and
        // assets it was built with.
        delete plain;
        delete service;
        delete assets;
        delete gazetteer;
    }

    static Gazetteer* gazetteer;
    static MapAssets* assets;
    static Service* service;
    static Service* plain; // without the map's files
};
Gazetteer* WebMapService::gazetteer = nullptr;
MapAssets* WebMapService::assets = nullptr;
Service* WebMapService::service = nullptr;
Service* WebMapService::plain = nullptr;

// Tile 7/0/0 lies inside the zoom-7 grid but is not among the files, so it gets an empty 200. Tile
// 7/128/0 is a 404 because 2 to the power 7 is 128. Paths are not decoded or tidied, so encoded
// dots, double slashes and a capital MAP all get a 404.
TEST_F(WebMapService, ServesFilesByExactNameAndOpenSeaAsEmptyTiles) {
    const struct {
        const char* method;
        const char* target;
        int status;
        const char* contentType;
        const char* body; // nullptr: not checked
    } cases[] = {
        {"GET", "/map/tiles/7/64/43.pbf", 200, "application/x-protobuf", "tile"},
        {"HEAD", "/map/tiles/7/64/43.pbf?v=2", 200, "application/x-protobuf", "tile"},
        {"GET", "/map/tiles/7/0/0.pbf", 200, "application/x-protobuf", ""}, // open sea
        {"GET", "/map/tiles/7/128/0.pbf", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map/map.js", 200, "text/javascript; charset=utf-8", nullptr},
        {"POST", "/map/map.js", 405, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map/", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map/nothing.js", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map/../gazetteer.idx", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map/%2e%2e/gazetteer.idx", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map/map%2Ejs", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map//map.js", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/map", 404, "text/plain; charset=utf-8", nullptr},
        {"GET", "/MAP/map.js", 404, "text/plain; charset=utf-8", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const HttpReply reply = service->handle(c.method, c.target);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.contentType, c.contentType);
        if (c.body) {
            EXPECT_EQ(reply.body, c.body);
        }
        // No gzip flag is passed here, so no reply may carry a content encoding.
        EXPECT_TRUE(reply.contentEncoding.empty());
    }
    // Without the files nothing is under /map/, not even open sea.
    EXPECT_EQ(plain->handle("GET", "/map/tiles/7/0/0.pbf").status, 404);
    EXPECT_EQ(plain->handle("GET", "/map/map.js").status, 404);
}

TEST_F(WebMapService, CompressedOnlyForClientsThatSayTheyTakeIt) {
    const HttpReply packed = service->handle("GET", "/map/map.js", true);
    EXPECT_EQ(packed.contentEncoding, "gzip");
    // Vary is set whichever body was sent, because map.js has a compressed copy.
    EXPECT_TRUE(packed.varies);
    EXPECT_EQ(gunzip(packed.body), script());
    const HttpReply identity = service->handle("GET", "/map/map.js", false);
    EXPECT_EQ(identity.contentEncoding, "");
    EXPECT_TRUE(identity.varies) << "caches must keep the two apart";
    EXPECT_EQ(identity.body, script());
    // Tiny files go as they are either way.
    const HttpReply tile = service->handle("GET", "/map/tiles/7/64/43.pbf", true);
    EXPECT_EQ(tile.contentEncoding, "");
    // The four-byte tile has no compressed copy, so there is nothing to vary on and no Vary is
    // set.
    EXPECT_FALSE(tile.varies);
    EXPECT_FALSE(tile.cacheControl.empty());
}

TEST_F(WebMapService, PageLoadsTheLiveMapOverTheStaticOne) {
    const std::string live = service->handle("GET", "/maps?q=Paris").body;
    // The picture stays in the page: the script replaces it only once the
    // live map has drawn.
    EXPECT_NE(live.find("<div class=\"map\" id=\"map\"><svg"), std::string::npos);
    for (const char* part : {"<link rel=\"stylesheet\" href=\"/map/maplibre-gl.css\">",
                             "<script src=\"/map/maplibre-gl.js\" defer></script>",
                             "<script src=\"/map/map.js\" defer></script>",
                             "<script type=\"application/json\" id=\"place\">{\"name\":\"Paris\","})
        EXPECT_NE(live.find(part), std::string::npos) << part;
    // Only our own paths, or the picture's own shapes: nothing names a host.
    for (const std::string attribute : {"src=\"", "href=\""}) {
        // Takes the five characters after each src or href quote; each must be /map/ or start with
        // #. Searching again from at + 1 moves past the match just checked.
        for (size_t at = live.find(attribute); at != std::string::npos;
             at = live.find(attribute, at + 1)) {
            const std::string value = live.substr(at + attribute.size(), 5);
            EXPECT_TRUE(value == "/map/" || value[0] == '#') << live.substr(at, 40);
        }
    }

    // Without assets the page keeps only the static SVG and carries no script at all.
    const std::string picture = plain->handle("GET", "/maps?q=Paris").body;
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_EQ(picture.find("<script"), std::string::npos);

    // Not found stays the friendly page, with no map to drive.
    const std::string missing = service->handle("GET", "/maps?q=Nowhere%20at%20all").body;
    EXPECT_NE(missing.find("Place not found"), std::string::npos);
    // The page for a place not found carries no place JSON, so the script has nothing to draw.
    EXPECT_EQ(missing.find("id=\"place\""), std::string::npos);
}

// Points get a zoom and a pin, while areas get bounds and no pin. For the Bering Sea the east edge
// 202.9 is 157.1 west plus 360, so west stays below east across the antimeridian.
TEST_F(WebMapService, FramesEachKindOfPlace) {
    const struct {
        const char* query;
        const char* json; // what the page script gets
    } cases[] = {
        // A settlement: a city zoom and a pin.
        {"Paris", R"({"name":"Paris","lon":2.34880,"lat":48.85341,"zoom":10.0,"pin":true})"},
        // Coordinates: on the point, with a pin, no name but the numbers above.
        {"12.972,77.595", R"({"name":"","lon":77.59500,"lat":12.97200,"zoom":8.0,"pin":true})"},
        // A peak has no box: a point too.
        {"Everest",
         R"({"name":"Mt. Everest","lon":86.92000,"lat":27.98000,"zoom":10.0,"pin":true})"},
        // Areas: their box, their name, no pin.
        {"Sahara", R"({"name":"Sahara","lon":0.35000,"lat":18.60000,)"
                   R"("bounds":[-17.1000,9.3000,38.5000,34.3000],"pin":false})"},
        {"Lake Baikal", R"({"name":"Lake Baikal","lon":108.20000,"lat":53.50000,)"
                        R"("bounds":[103.6000,51.4000,109.9000,55.8000],"pin":false})"},
        // Across the 180th meridian the east edge goes on past 180.
        {"Bering Sea", R"({"name":"Bering Sea","lon":-178.00000,"lat":58.00000,)"
                       R"("bounds":[162.3000,51.2000,202.9000,66.3000],"pin":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto place = findPlace(*gazetteer, c.query);
        ASSERT_TRUE(place);
        const MapView view = MapPage::view(*place);
        // Places found as coordinates carry no name into the JSON. Every other kind keeps the
        // gazetteer name.
        const std::string name =
            place->kind == FoundPlace::Kind::Coordinates ? std::string() : place->name;
        EXPECT_EQ(viewJson(view, name), c.json);
    }
}

TEST_F(WebMapService, ACountryWithoutABoxIsFramedAroundItsCentre) {
    const auto france = findPlace(*gazetteer, "France");
    ASSERT_TRUE(france);
    ASSERT_FALSE(france->bbox);
    const MapView v = MapPage::view(*france);
    ASSERT_TRUE(v.framed);
    EXPECT_FALSE(v.pin);
    // With no box, the view is centred on the country's longitude and is viewWidth degrees of
    // longitude wide.
    EXPECT_NEAR((v.west + v.east) / 2, france->lon, 1e-9);
    EXPECT_NEAR(v.east - v.west, MapPage::viewWidth(*france), 1e-9);
    // Square through Mercator: taller in degrees of latitude away from the
    // equator than it is wide... never wider.
    EXPECT_LT(v.north - v.south, v.east - v.west);
    EXPECT_GT(v.north, france->lat);
    EXPECT_LT(v.south, france->lat);
}

TEST(MapAssets, CompressesInMemoryOnlyWhereItPays) {
    MapAssets assets;
    assets.add("map.js", script());
    assets.add("tiny.js", "var a = 1;");
    std::string noise;
    // 4096 bytes taken from the top eight bits of a value stepped by multiply and add. This data
    // does not shrink, so no compressed copy is kept, and neither is one kept for the tiny script.
    for (uint32_t x = 12345; noise.size() < 4096;) {
        x = x * 1103515245 + 12345;
        noise += static_cast<char>(x >> 24);
    }
    assets.add("noise.pbf", noise);
    EXPECT_EQ(gunzip(assets.find("map.js")->gzipped), script());
    EXPECT_LT(assets.find("map.js")->gzipped.size(), script().size() / 5);
    EXPECT_TRUE(assets.find("tiny.js")->gzipped.empty());
    EXPECT_TRUE(assets.find("noise.pbf")->gzipped.empty());
}

TEST(WebMapJson, NamesCannotEndTheScriptElement) {
    MapView v;
    v.zoom = 3;
    const std::string json = viewJson(v, "</script><script>alert(\"x\")</script> & \\ \x01");
    EXPECT_EQ(json.find('<'), std::string::npos);
    EXPECT_EQ(json.find('>'), std::string::npos);
    EXPECT_EQ(json.find('&'), std::string::npos);
    EXPECT_NE(json.find(R"(\u003c/script\u003e)"), std::string::npos);
    EXPECT_NE(json.find(R"(\u0022x\u0022)"), std::string::npos);
    EXPECT_NE(json.find(R"(\u005c \u0001)"), std::string::npos);
}

TEST(WebMapHttp, HeadersSayHowTheBodyIsEncoded) {
    const Gazetteer gazetteer = testing::smallGazetteer();
    MapAssets assets;
    assets.add("map.js", script());
    const Service service(gazetteer, &assets);
    ServerSettings settings;
    settings.initialThreads = 2;
    settings.logRequests = false;
    HttpServer server(service, settings);
    // Port 0 lets the system pick a free port, and bind returns the port it picked.
    const int port = server.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // run blocks, so it gets its own thread. stop and join at the end let the test finish.
    std::thread runner([&] { server.run(); });

    // Connection: close ends each exchange when the reply ends. extra holds any Accept-Encoding
    // line with its CRLF.
    const auto request = [&](const std::string& extra) {
        return testing::exchange(port, "GET /map/map.js HTTP/1.1\r\nHost: x\r\n" + extra +
                                           "Connection: close\r\n\r\n");
    };
    const testing::Response packed = request("Accept-Encoding: gzip, deflate\r\n");
    EXPECT_EQ(packed.status, 200);
    EXPECT_NE(packed.headers.find("Content-Encoding: gzip"), std::string::npos) << packed.headers;
    EXPECT_NE(packed.headers.find("Vary: Accept-Encoding"), std::string::npos);
    EXPECT_NE(packed.headers.find("Cache-Control: public"), std::string::npos);
    EXPECT_EQ(gunzip(packed.body), script());

    // No header, gzip with q=0, and br alone must each get the plain body with no Content-Encoding
    // header.
    for (const char* refusal : {"", "Accept-Encoding: gzip;q=0\r\n", "Accept-Encoding: br\r\n"}) {
        const testing::Response identity = request(refusal);
        EXPECT_EQ(identity.status, 200) << refusal;
        EXPECT_EQ(identity.headers.find("Content-Encoding"), std::string::npos) << refusal;
        EXPECT_EQ(identity.body, script()) << refusal;
    }
    server.stop();
    runner.join();
}

} // namespace
} // namespace terrabo::server
