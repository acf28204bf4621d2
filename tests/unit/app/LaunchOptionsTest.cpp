/*
 * Checks parseLaunchOptions through parse, which builds argv with a program name in front and
 * returns the success flag, the options and the error together. The tests cover the defaults, each
 * option in both "--name value" and "--name=value" form, refused arguments with text the error
 * must contain, reading --script even when parsing fails, the desktop flags, and a repeated option
 * keeping its last value.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace terrabo {
namespace {

// Keeps the options and the error even when ok is false, so tests can check what was read before
// or after a failure.
struct Parse {
    bool ok;
    LaunchOptions options;
    std::string error;
};

// Takes args by value because the char pointers passed on point into these strings, which must
// outlive the call; the name is inserted first as argv[0].
Parse parse(std::vector<std::string> args) {
    args.insert(args.begin(), "terrabo");
    std::vector<char*> argv;
    // args is not resized after this loop, so the pointers from data() stay valid.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    Parse p;
    // argc is argv's size, one more than the arguments given.
    p.ok = parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
    return p;
}

TEST(LaunchOptions, DefaultsWithoutArguments) {
    const Parse p = parse({});
    ASSERT_TRUE(p.ok);
    // Options that are not given test false, and the screen defaults to 320 x 480.
    EXPECT_FALSE(p.options.script);
    EXPECT_EQ(p.options.screenWidth, 320);
    EXPECT_EQ(p.options.screenHeight, 480);
    EXPECT_FALSE(p.options.model);
    EXPECT_FALSE(p.options.documents);
}

TEST(LaunchOptions, ReadsEveryOption) {
    // Mixes the separate-value form with the "=" form, and gives "-" as the script.
    const Parse p = parse({"--script", "-", "--screen", "320x568", "--model", "iPod touch",
                           "--system-version=3.1", "--documents", "/tmp/docs", "--lookup-base",
                           "http://127.0.0.1:8765", "--map-base=http://127.0.0.1:1", "--apps-url",
                           "https://example.test/apps", "--ads-base", "http://[::1]:9"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.script, "-");
    EXPECT_EQ(p.options.screenWidth, 320);
    EXPECT_EQ(p.options.screenHeight, 568);
    EXPECT_EQ(p.options.model, "iPod touch");
    EXPECT_EQ(p.options.systemVersion, "3.1");
    EXPECT_EQ(p.options.documents, "/tmp/docs");
    EXPECT_EQ(p.options.lookupBase, "http://127.0.0.1:8765");
    EXPECT_EQ(p.options.mapBase, "http://127.0.0.1:1");
    EXPECT_EQ(p.options.appsUrl, "https://example.test/apps");
    EXPECT_EQ(p.options.adsBase, "http://[::1]:9");
}

TEST(LaunchOptions, RejectsBadArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Each reason is looked for as a substring of the error, so a case may give only its start, as
    // "bad --screen". Zero, missing, negative, three-part and oversized screens are refused. A
    // following "--model" is not taken as --documents' value. Bases without a scheme, with an
    // empty host or with a space are refused. A --scale of 0.1 or 9, a trailing unit and "nan" are
    // refused. Single-dash names are unknown, a bare argument is unexpected, and a flag must not
    // be given a value.
    const Case cases[] = {
        {{"--screen", "0x10"}, "bad --screen '0x10'"},
        {{"--screen", "abc"}, "bad --screen 'abc'"},
        {{"--screen", "320"}, "bad --screen '320'"},
        {{"--screen", "320x"}, "bad --screen '320x'"},
        {{"--screen", "-320x480"}, "bad --screen"},
        {{"--screen", "320x480x2"}, "bad --screen"},
        {{"--screen", "99999x480"}, "bad --screen"},
        {{"--screen"}, "--screen needs a value"},
        {{"--documents", "--model", "x"}, "--documents needs a value"},
        {{"--model="}, "--model needs a value"},
        {{"--lookup-base", "localhost:8765"}, "bad --lookup-base 'localhost:8765'"},
        {{"--ads-base", "http://"}, "bad --ads-base"},
        {{"--map-base", "http://a b"}, "bad --map-base"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"-platform", "xcb"}, "unknown option '-platform'"},
        {{"extra.script"}, "unexpected argument 'extra.script'"},
        {{"--scale", "0.1"}, "bad --scale '0.1'"},
        {{"--scale", "9"}, "bad --scale '9'"},
        {{"--scale", "2x"}, "bad --scale '2x'"},
        {{"--scale", "nan"}, "bad --scale 'nan'"},
        {{"--verbose=yes"}, "--verbose takes no value"},
        {{"-v"}, "unknown option '-v'"},
    };
    for (const Case& c : cases) {
        const Parse p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.reason;
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << p.error;
    }
}

// The bad argument comes before --script in both cases, so parsing goes on past the first error
// and still records the script.
TEST(LaunchOptions, KnowsTheScriptEvenWhenAnotherOptionIsBad) {
    Parse p = parse({"--screen", "abc", "--script", "run.script"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.options.script, "run.script");
    p = parse({"--bogus", "--script=-"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.options.script, "-");
}

// -h works as --help, and --verbose stays false unless given. builtInServices is true when no
// service base is set and false once --ads-base is given.
TEST(LaunchOptions, ReadsTheDesktopOptions) {
    Parse p = parse({"--scale", "1.5", "--verbose", "--help", "--version"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.scale, 1.5);
    EXPECT_TRUE(p.options.verbose);
    EXPECT_TRUE(p.options.help);
    EXPECT_TRUE(p.options.version);
    EXPECT_TRUE(p.options.builtInServices());
    p = parse({"-h", "--scale=2"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.help);
    EXPECT_EQ(p.options.scale, 2.0);
    EXPECT_FALSE(p.options.verbose);
    EXPECT_FALSE(parse({"--ads-base", "http://127.0.0.1:1"}).options.builtInServices());
}

TEST(LaunchOptions, LastOfARepeatedOptionWins) {
    // The separator is accepted in upper case too, as in "768X1024".
    const Parse p = parse({"--screen", "320x480", "--screen", "768X1024"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.screenWidth, 768);
    EXPECT_EQ(p.options.screenHeight, 1024);
}

} // namespace
} // namespace terrabo
