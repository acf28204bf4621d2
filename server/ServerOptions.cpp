/*
 * Turns command-line arguments into server settings and finds the web map's folder. Parsing starts
 * from the caller's defaults and overwrites only the fields whose flags appear, so a repeated flag
 * keeps its last value. The first unknown flag, missing value or bad number stops it with nothing
 * returned and a reason. The map folder is searched for next to the program.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <filesystem>

namespace terrabo::server {
namespace {

// Accepts only a string that is entirely a decimal number within [low, high]: "80x" fails because
// parsing stops before the end, and "" fails with an error code. On failure `out` is left
// unchanged.
bool readInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                ServerOptions options, std::string* error) {
    // The reason is stored only when the caller passed somewhere to put it.
    const auto fail = [&](std::string why) -> std::optional<ServerOptions> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        // Unknown flags are rejected before a value is read, so "--foo" is reported as unknown and
        // not as missing a value.
        if (arg != "--host" && arg != "--port" && arg != "--index" && arg != "--map" &&
            arg != "--threads")
            return fail("unknown argument " + arg);
        if (i + 1 >= args.size())
            return fail(arg + " needs a value");
        // Advancing `i` here consumes the value, so the loop does not read it again as a flag;
        // "--index --quiet" sets indexPath to "--quiet".
        const std::string& value = args[++i];
        if (arg == "--host") {
            if (value.empty())
                return fail("--host needs an address");
            options.host = value;
        } else if (arg == "--port") {
            if (!readInt(value, 0, 65535, options.port))
                return fail("--port takes 0 to 65535, not " + value);
        } else if (arg == "--index") {
            options.indexPath = value;
        } else if (arg == "--map") {
            if (value.empty())
                return fail("--map needs a folder");
            options.mapDir = value;
        } else if (!readInt(value, 2, 4096, options.threads)) {
            return fail("--threads takes 2 to 4096, not " + value);
        }
    }
    return options;
}

std::string defaultMapDir(const std::string& programDir) {
    namespace fs = std::filesystem;
    const fs::path dir(programDir);
    // The build-tree folder is tried first; programDir "/usr/local/bin" then gives
    // "/usr/local/share/terrabo/map".
    for (const fs::path& candidate :
         {dir / "map", dir.parent_path() / "share" / "terrabo" / "map"}) {
        // The error_code overload makes a path that cannot be checked count as no folder instead
        // of throwing.
        std::error_code ec;
        if (fs::is_directory(candidate, ec))
            return candidate.lexically_normal().string();
    }
    return {};
}

} // namespace terrabo::server
