#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace terrabo::server {

// The web map's files (library, page script, tiles, glyphs), read once from a
// folder into memory and served under /map/ by their exact names: a request
// never reaches the disk, so no name can lead outside the folder.
class MapAssets {
  public:
    struct Asset {
        std::string contentType;
        std::string body;
        std::string gzipped; // empty when compressing gains little
    };

    // Every regular file under `dir` whose name is an asset name, with
    // NAME.gz beside it as its compressed copy (made at build time); nothing,
    // and the reason in `error`, when the folder cannot be read.
    static std::optional<MapAssets> load(const std::string& dir, std::string* error);

    // `name` relative to the folder, as in "tiles/3/4/2.pbf".
    const Asset* find(std::string_view name) const;

    size_t count() const { return assets_.size(); }
    size_t bytes() const { return bytes_; }

    // An asset made in memory, compressed here.
    void add(std::string name, std::string body);
    void add(std::string name, std::string body, std::string gzipped);

  private:
    std::map<std::string, Asset, std::less<>> assets_;
    size_t bytes_ = 0;
};

// Names made of "/"-separated parts of letters, digits, '-', '_' and '.',
// none empty and none starting with '.': no "..", no blanks, no escapes.
bool isAssetName(std::string_view name);

std::string_view assetContentType(std::string_view name);

// Whether an Accept-Encoding value allows gzip ("gzip, deflate, br";
// "gzip;q=0" refuses it).
bool acceptsGzip(std::string_view acceptEncoding);

// "tiles/Z/X/Y.pbf" with X and Y inside zoom Z's grid: a tile of the map
// even when no file holds it (open sea), so it is answered as empty.
bool isTileName(std::string_view name);

std::string gzip(std::string_view data);

} // namespace terrabo::server
