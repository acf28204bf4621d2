/*
 * Keeps the web map's files in memory, keyed by their relative names, with the checks and helpers
 * used to serve them. load walks a folder once, keeps only files whose relative path passes
 * isAssetName, pairs each with a NAME.gz sibling and stores them through the three-argument add.
 * The two-argument add compresses in memory instead. Both paths take the content type from the
 * name's ending and add body and compressed sizes to bytes_. acceptsGzip and isTileName judge
 * requests, and gzip makes a one-shot gzip stream.
 */
#include "server/MapAssets.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <zlib.h>

namespace terrabo::server {
namespace {

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Empty text, more than seven digits and leading zeros are refused, so each number has one
// spelling. from_chars must consume the whole text, which also refuses a sign.
bool readNumber(std::string_view text, unsigned& out) {
    if (text.empty() || text.size() > 7 || (text.size() > 1 && text[0] == '0'))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// partStart is true at the start and after each slash. So a leading slash, two slashes together, a
// trailing slash (caught at the return) or a '.' opening any part fails. For example "a/../b"
// fails at its second part, while "a/b.c" passes.
bool isAssetName(std::string_view name) {
    if (name.empty() || name.size() > 200)
        return false;
    bool partStart = true;
    for (const char c : name) {
        if (c == '/') {
            if (partStart)
                return false;
            partStart = true;
            continue;
        }
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!ok || (partStart && c == '.'))
            return false;
        partStart = false;
    }
    return !partStart;
}

// The first listed ending that matches wins. Any other ending, ".gz" included, gets
// application/octet-stream.
std::string_view assetContentType(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".pbf", "application/x-protobuf"},
        {".png", "image/png"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [end, type] : kTypes)
        if (endsWith(name, end))
            return type;
    return "application/octet-stream";
}

// Splits the value at commas and each item at its first semicolon, trims spaces and tabs, and
// lowercases the coding; the first item named gzip decides. For example "br, GZIP ; q=0.5"
// accepts.
bool acceptsGzip(std::string_view header) {
    while (!header.empty()) {
        const size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const size_t semicolon = item.find(';');
        std::string_view coding = item.substr(0, semicolon);
        std::string_view params =
            semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1);
        const auto trim = [](std::string_view s) {
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.remove_prefix(1);
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
                s.remove_suffix(1);
            return s;
        };
        coding = trim(coding);
        params = trim(params);
        std::string lower(coding);
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower != "gzip")
            continue;
        // q=0, q=0.0, q=0.00 refuse; any other weight accepts.
        if (params.size() >= 3 && (params[0] == 'q' || params[0] == 'Q') && params[1] == '=') {
            const std::string_view q = params.substr(2);
            return q.find_first_not_of("0.") != std::string_view::npos;
        }
        return true;
    }
    return false;
}

// After the prefix and suffix are stripped, the first two numbers must each end at a slash and the
// third must not. For example "tiles/3/4/2.pbf" gives z=3, x=4, y=2, both below 8.
bool isTileName(std::string_view name) {
    constexpr std::string_view prefix = "tiles/", suffix = ".pbf";
    if (name.substr(0, prefix.size()) != prefix || !endsWith(name, suffix))
        return false;
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    unsigned parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t slash = name.find('/');
        if ((i < 2) != (slash != std::string_view::npos))
            return false;
        if (!readNumber(name.substr(0, slash), parts[i]))
            return false;
        name = i < 2 ? name.substr(slash + 1) : std::string_view();
    }
    const unsigned z = parts[0];
    // The cap of 24 keeps 1u << z in range; at zoom 0 only tile 0/0 exists.
    return z <= 24 && parts[1] < (1u << z) && parts[2] < (1u << z);
}

std::string gzip(std::string_view data) {
    z_stream stream{};
    // Window bits 15 + 16 make zlib write a gzip header and trailer rather than a zlib one.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound sizes the buffer for a single Z_FINISH call. Any result other than
    // Z_STREAM_END, or a failed init, gives an empty string.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

void MapAssets::add(std::string name, std::string body) {
    // Keep a compressed copy only where it saves a fifth or more: glyphs and
    // tiles compress well, images not at all.
    std::string packed;
    // For example, a 1000-byte body packed to 820 bytes drops the copy (4100 > 4000), while one
    // packed to 800 keeps it. Bodies of 256 bytes or fewer are never compressed.
    if (body.size() > 256) {
        packed = gzip(body);
        if (packed.size() * 5 > body.size() * 4)
            packed.clear();
    }
    add(std::move(name), std::move(body), std::move(packed));
}

void MapAssets::add(std::string name, std::string body, std::string gzipped) {
    Asset asset;
    asset.contentType = assetContentType(name);
    asset.body = std::move(body);
    asset.gzipped = std::move(gzipped);
    bytes_ += asset.body.size() + asset.gzipped.size();
    // A name added again replaces the stored asset.
    assets_.insert_or_assign(std::move(name), std::move(asset));
}

std::optional<MapAssets> MapAssets::load(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (error)
            *error = dir + " is not a folder";
        return std::nullopt;
    }
    // Success is judged by the input stream, which is already failed when the file would not open.
    const auto read = [](const fs::path& file, std::string& out) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        out = std::move(body).str();
        return static_cast<bool>(in);
    };
    // Every name is gathered first, so the .gz pairing below can look up siblings, and assets are
    // then added in name order.
    std::map<std::string, fs::path> files;
    // Any error, including one from is_regular_file, leaves ec set, ends the loop and fails the
    // load below.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // Relative with '/' separators, the form find is given, for example "tiles/3/4/2.pbf".
        // Names failing isAssetName are left out without an error.
        std::string name = it->path().lexically_relative(dir).generic_string();
        if (isAssetName(name))
            files.emplace(std::move(name), it->path());
    }
    if (ec) {
        if (error)
            *error = "cannot list " + dir + ": " + ec.message();
        return std::nullopt;
    }
    MapAssets assets;
    for (const auto& [name, file] : files) {
        // A compressed copy goes with its file; alone it is a file itself.
        if (name.size() > 3 && name.ends_with(".gz") &&
            files.count(name.substr(0, name.size() - 3)))
            continue;
        std::string body, packed;
        // For example map.js is read together with map.js.gz, while x.gz with no x beside it is
        // served as an asset of its own.
        const auto copy = files.find(name + ".gz");
        if (!read(file, body) || (copy != files.end() && !read(copy->second, packed))) {
            if (error)
                *error = "cannot read " + file.string();
            return std::nullopt;
        }
        assets.add(name, std::move(body), std::move(packed));
    }
    return assets;
}

const MapAssets::Asset* MapAssets::find(std::string_view name) const {
    // std::less<> lets the string_view look up without building a std::string.
    const auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : &it->second;
}

} // namespace terrabo::server
