#pragma once

#include <optional>
#include <string>
#include <vector>

namespace terrabo::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string indexPath;
    std::string mapDir; // the web map's files; empty: the static map alone
    int threads = 0;    // event loops answering requests; 0: one per core
    bool quiet = false;
};

// terrabo-server [--host H] [--port N] [--index FILE] [--map DIR] [--threads N] [--quiet]
// Nothing, and the reason in `error`, for anything else.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                ServerOptions defaults, std::string* error);

// Where the web map's files are unless --map says: beside the program in a
// build tree (build/server/map), or <prefix>/share/terrabo/map when the
// program is installed in <prefix>/bin. Empty when neither is a folder.
std::string defaultMapDir(const std::string& programDir);

inline constexpr const char* kServerUsage =
    "usage: terrabo-server [--host 127.0.0.1] [--port N] [--index FILE] [--map DIR] [--threads N] "
    "[--quiet]\n";

} // namespace terrabo::server
