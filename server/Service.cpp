/*
 * Answers each request by its exact path: map files under /map/, the lookup, suggestions, the map
 * page, the apps page and a banner image. Reads must be GET or HEAD, and the lookup also takes
 * POST. Pages and the image are built once in the constructor and then shared by const handlers
 * that only read the gazetteer. Each handler takes its query values raw from the target and
 * percent-decodes them itself.
 */
#include "server/Service.h"

#include "server/AppsPage.h"
#include "server/HouseAd.h"
#include "server/LookupAnswer.h"
#include "server/PercentCoding.h"
#include "server/PlaceQuery.h"

namespace terrabo::server {
namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json";
// The map's files change only with a new build of the server.
constexpr const char* kAssetCaching = "public, max-age=86400";

// Plain-text replies always end with a newline.
HttpReply text(int status, std::string body) {
    return {status, kText, std::move(body) + "\n"};
}

bool isRead(std::string_view method) {
    return method == "GET" || method == "HEAD";
}

} // namespace

// The map page is told whether map assets exist. The apps page and the banner PNG are built once
// here, not on each request.
Service::Service(const Gazetteer& gazetteer, const MapAssets* mapAssets)
    : gazetteer_(gazetteer), mapAssets_(mapAssets), suggester_(gazetteer),
      mapPage_(gazetteer.worldMap(), mapAssets != nullptr), appsPage_(appsPage()),
      houseAd_(houseAdPng()) {}

HttpReply Service::handle(std::string_view method, std::string_view target, bool gzipOk) const {
    const std::string_view path = targetPath(target);
    constexpr std::string_view kMapPrefix = "/map/";
    // substr clamps to the path's length, so a path shorter than the prefix simply fails to match.
    if (path.substr(0, kMapPrefix.size()) == kMapPrefix) {
        if (!isRead(method))
            return text(405, "method not allowed");
        return mapAsset(path.substr(kMapPrefix.size()), gzipOk);
    }
    if (path == "/zentra/decode.php") {
        if (!isRead(method) && method != "POST")
            return text(405, "method not allowed");
        // A POST is answered from the query in the target, the same way as a GET.
        return lookup(target);
    }
    if (path == "/suggest") {
        if (!isRead(method))
            return text(405, "method not allowed");
        return suggest(target);
    }
    // Unknown paths answer 404 before the method is checked, so a POST to them also gets 404.
    if (path != "/maps" && path != "/apps" && path != "/ads/banner")
        return text(404, "not found");
    if (!isRead(method))
        return text(405, "method not allowed");
    if (path == "/maps")
        return map(target);
    if (path == "/apps")
        return {200, kHtml, appsPage_};
    return banner(target);
}

HttpReply Service::lookup(std::string_view target) const {
    // The client reads the body whatever the status, so errors carry the
    // not-found answer too.
    const auto raw = rawQueryValue(target, "address");
    if (!raw)
        return {400, kText, kNotFoundAnswer};
    const auto text = percentDecode(*raw);
    if (!text)
        return {400, kText, kNotFoundAnswer};
    // A text that matches nothing still answers 200, with lookupAnswer given no place.
    return {200, kText, lookupAnswer(findPlace(gazetteer_, *text))};
}

HttpReply Service::suggest(std::string_view target) const {
    // A missing q counts as empty text. Its decoding is checked only after the limit, so a bad
    // limit answers first.
    const auto text = percentDecode(rawQueryValue(target, "q").value_or(""));
    size_t limit = kDefaultSuggestions;
    if (const auto raw = rawQueryValue(target, "limit")) {
        // Digits are read by hand, and reading stops once the value passes kMaxSuggestions, before
        // it can overflow. "0", "", "7a" and an over-long value all end outside the range and
        // answer 400.
        limit = 0;
        for (const char c : *raw) {
            if (c < '0' || c > '9' || limit > kMaxSuggestions) {
                limit = 0;
                break;
            }
            limit = limit * 10 + static_cast<size_t>(c - '0');
        }
        if (limit < 1 || limit > kMaxSuggestions)
            return {400, kJson, "[]"};
    }
    if (!text)
        return {400, kJson, "[]"};
    return {200, kJson, suggestionsJson(suggester_.suggest(*text, limit))};
}

HttpReply Service::map(std::string_view target) const {
    const auto raw = rawQueryValue(target, "q");
    const auto query = percentDecode(raw.value_or(""));
    // An undecodable query gets a 400 with the page showing no query and no place.
    if (!query)
        return {400, kHtml, mapPage_.render(std::string_view(), std::nullopt)};
    // Not found is a page, not an error; a query that no one could have
    // typed is not shown back.
    const auto place = findPlace(gazetteer_, *query);
    const std::string_view shown =
        isQueryText(*query) ? std::string_view(*query) : std::string_view();
    return {200, kHtml, mapPage_.render(shown, place)};
}

HttpReply Service::mapAsset(std::string_view name, bool gzipOk) const {
    // Without assets, every /map/ path except a tile name answers 404.
    const MapAssets::Asset* asset = mapAssets_ ? mapAssets_->find(name) : nullptr;
    if (!asset) {
        // Open sea has no tile file: an empty tile, not an error the map
        // would log.
        if (!mapAssets_ || !isTileName(name))
            return text(404, "not found");
        HttpReply empty(200, "application/x-protobuf", {});
        empty.cacheControl = kAssetCaching;
        return empty;
    }
    HttpReply reply(200, asset->contentType, {});
    reply.cacheControl = kAssetCaching;
    // `varies` is set whenever a gzipped copy exists, even when this client gets the plain body,
    // so caches keep the two forms apart.
    reply.varies = !asset->gzipped.empty();
    if (gzipOk && reply.varies) {
        reply.body = asset->gzipped;
        reply.contentEncoding = "gzip";
    } else {
        reply.body = asset->body;
    }
    return reply;
}

HttpReply Service::banner(std::string_view target) const {
    const auto unit = rawQueryValue(target, "unit");
    // The unit only has to be well formed. Every valid unit gets the same image.
    if (!unit || !isAdUnit(*unit))
        return text(400, "unit must be 15 lower-case letters and digits");
    return {200, "image/png", houseAd_};
}

} // namespace terrabo::server
