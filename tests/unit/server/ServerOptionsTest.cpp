/*
 * Tests the reading of the server's command line and the search for its map directory.
 * parseServerOptions starts from the options it is given, overrides only the options named on the
 * command line, and refuses input it cannot use with a message. defaultMapDir is run on directory
 * trees built under the temporary directory for each layout it must recognise.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace terrabo::server {
namespace {

TEST(ServerOptions, ReadsEachOptionAndKeepsDefaults) {
    ServerOptions defaults;
    defaults.port = 8765;
    defaults.indexPath = "/default.idx";
    const auto none = parseServerOptions({}, defaults, nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->host, "127.0.0.1");
    EXPECT_EQ(none->port, 8765);
    EXPECT_EQ(none->indexPath, "/default.idx");

    // Port 0 is accepted, and each value-taking option reads the argument right after it.
    const auto all = parseServerOptions({"--host", "::1", "--port", "0", "--index", "/x.idx",
                                         "--map", "/m", "--threads", "16", "--quiet"},
                                        defaults, nullptr);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->host, "::1");
    EXPECT_EQ(all->port, 0);
    EXPECT_EQ(all->indexPath, "/x.idx");
    EXPECT_EQ(all->mapDir, "/m");
    EXPECT_EQ(all->threads, 16);
    EXPECT_TRUE(all->quiet);
}

// Every case must fail and leave a message: a missing value, a port below 0, above 65535 or with
// trailing text, a thread count of 1 or not a number, an empty host or map, an unknown flag and a
// bare positional argument.
TEST(ServerOptions, RejectsWhatItCannotUse) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},
        {"--port", "-1"},
        {"--port", "65536"},
        {"--port", "80x"},
        {"--port", ""},
        {"--threads", "1"},
        {"--threads", "many"},
        {"--host", ""},
        {"--verbose"},
        {"8765"},
        {"--map"},
        {"--map", ""},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::string error;
        EXPECT_FALSE(parseServerOptions(args, {}, &error));
        EXPECT_FALSE(error.empty());
    }
}

// The map's files beside the program in a build tree, under share/ when
// installed; the build tree wins when both could be meant.
TEST(ServerOptions, FindsTheMapBesideTheProgramOrUnderShare) {
    namespace fs = std::filesystem;
    // The process id in the name keeps concurrent runs apart; removing the tree first clears what
    // an earlier run with the same id left behind.
    const fs::path root =
        fs::temp_directory_path() / ("terrabo-layout-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "build/server/map");
    fs::create_directories(root / "prefix/bin");
    fs::create_directories(root / "prefix/share/terrabo/map");
    fs::create_directories(root / "bare/bin");
    fs::create_directories(root / "both/bin/map");
    fs::create_directories(root / "both/share/terrabo/map");

    // Four layouts: a build tree with map beside the program; an installed prefix whose bin looks
    // in share/terrabo/map; a tree with both, where the directory beside the program wins; and
    // neither, which gives an empty string.
    EXPECT_EQ(defaultMapDir((root / "build/server").string()),
              (root / "build/server/map").string());
    EXPECT_EQ(defaultMapDir((root / "prefix/bin").string()),
              (root / "prefix/share/terrabo/map").string());
    EXPECT_EQ(defaultMapDir((root / "both/bin").string()), (root / "both/bin/map").string());
    EXPECT_EQ(defaultMapDir((root / "bare/bin").string()), "");
    // EXPECT_EQ does not stop the test, so the tree is removed even when a check fails.
    fs::remove_all(root);
}

} // namespace
} // namespace terrabo::server
