#pragma once

#include "server/Gazetteer.h"
#include "server/MapAssets.h"
#include "server/MapPage.h"
#include "server/Suggestions.h"

#include <string>
#include <string_view>

namespace terrabo::server {

struct HttpReply {
    HttpReply() = default;
    HttpReply(int status, std::string contentType, std::string body)
        : status(status), contentType(std::move(contentType)), body(std::move(body)) {}

    int status = 200;
    std::string contentType;
    std::string body;
    std::string contentEncoding; // "gzip" when the body is compressed
    std::string cacheControl;
    bool varies = false; // the body depends on Accept-Encoding
};

// What the server answers, apart from the HTTP plumbing: each known path is
// matched exactly, and nothing is ever read from disk by path.
class Service {
  public:
    // Without `mapAssets` the map page is the static picture alone.
    explicit Service(const Gazetteer& gazetteer, const MapAssets* mapAssets = nullptr);

    // `target` is the request target as sent: path and encoded query;
    // `gzipOk` whether the client accepts gzip-encoded bodies.
    HttpReply handle(std::string_view method, std::string_view target, bool gzipOk = false) const;

  private:
    HttpReply lookup(std::string_view target) const;
    HttpReply suggest(std::string_view target) const;
    HttpReply map(std::string_view target) const;
    HttpReply banner(std::string_view target) const;
    HttpReply mapAsset(std::string_view name, bool gzipOk) const;

    const Gazetteer& gazetteer_;
    const MapAssets* mapAssets_;
    Suggester suggester_;
    MapPage mapPage_;
    std::string appsPage_;
    std::string houseAd_;
};

} // namespace terrabo::server
