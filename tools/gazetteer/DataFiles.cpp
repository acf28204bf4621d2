/*
 * File input and output for the gazetteer build. readFile returns a file's bytes or nullopt,
 * readJson and readText wrap it and report failures on stderr, and replaceFile writes to a side
 * file that it renames over the target.
 */
#include "tools/gazetteer/DataFiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace terrabo::gazetteer {

std::optional<std::string> readFile(const std::string& path) {
    // A folder opens as a file and reads as nothing: an index without
    // its places would be built and called a success.
    std::error_code ec;
    // A path whose status cannot be read is not counted as a folder here, and it fails at the open
    // below if it cannot be opened.
    if (std::filesystem::is_directory(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    // The whole buffer is streamed in. bad() catches a read error midway, while an empty file
    // still gives an empty string.
    s << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return s.str();
}

std::optional<Json> readJson(const std::string& path) {
    const auto text = readFile(path);
    if (!text) {
        std::fprintf(stderr, "make_gazetteer: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    size_t errorAt = 0;
    // errorAt receives the byte offset that parseJson reports, and it is printed to locate the bad
    // input.
    auto json = gazetteer::parseJson(*text, &errorAt);
    if (!json)
        std::fprintf(stderr, "make_gazetteer: %s is not JSON (at byte %zu)\n", path.c_str(),
                     errorAt);
    return json;
}

std::optional<std::string> readText(const std::string& path) {
    auto text = readFile(path);
    if (!text)
        std::fprintf(stderr, "make_gazetteer: cannot read %s\n", path.c_str());
    return text;
}

bool replaceFile(const std::filesystem::path& out, const std::string& bytes) {
    const std::filesystem::path partial = out.string() + ".partial";
    {
        // The stream's scope closes the file before the rename.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
            !file.flush()) {
            std::fprintf(stderr, "make_gazetteer: cannot write %s\n", partial.c_str());
            return false;
        }
    }
    std::error_code ec;
    // Failure is reported through ec instead of a throw, and the .partial file is left on disk.
    std::filesystem::rename(partial, out, ec);
    if (ec) {
        std::fprintf(stderr, "make_gazetteer: cannot replace %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace terrabo::gazetteer
