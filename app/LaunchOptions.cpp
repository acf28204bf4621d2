/*
 * Reads the command line into a LaunchOptions and writes the help text. parseLaunchOptions makes
 * two passes. A quick pre-pass fills only `script`. The main pass then looks each argument up in
 * the kOptions table and sends its value to a checker chosen by its Kind. Screen and scale values
 * are written by their own parsers, and other values go through a member pointer. The first bad
 * argument stops the parse with a message in `error`, leaving earlier fields already set.
 */
#include "app/LaunchOptions.h"

#include "app/BuildConfig.h"

#include <charconv>
#include <string_view>

namespace terrabo {

namespace {

// Larger than any screen, small enough that a window of it can be made.
constexpr int kMaxScreenSide = 16384;

// Accepts only a whole string of decimal digits from 1 to kMaxScreenSide. from_chars takes no
// leading '+' or space, and an out-of-range number fails with result_out_of_range. "-5" parses but
// fails the `side > 0` test.
bool parseSide(std::string_view text, int& side) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), side);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           side > 0 && side <= kMaxScreenSide;
}

bool parseScreen(std::string_view text, LaunchOptions& options) {
    // Splits at the first 'x' or 'X'. For "800x600", x is 3, width is 800 and height is 600. Both
    // "800x" and "x600" fail because one side is empty.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return false;
    int width = 0, height = 0;
    if (!parseSide(text.substr(0, x), width) || !parseSide(text.substr(x + 1), height))
        return false;
    // The options are written only after both sides pass, so a failed value leaves the defaults
    // and screenFixed untouched.
    options.screenWidth = width;
    options.screenHeight = height;
    options.screenFixed = true;
    return true;
}

// An absolute address: a scheme, "://" and something after it.
bool isAddress(std::string_view text) {
    const std::size_t colon = text.find("://");
    if (colon == 0 || colon == std::string_view::npos || colon + 3 >= text.size())
        return false;
    for (const char c : text.substr(0, colon)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    // Rejects spaces and control characters anywhere in the address.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ')
            return false;
    return true;
}

// A window smaller than a quarter of the screen or larger than eight times it helps nobody.
constexpr double kMinScale = 0.25;
constexpr double kMaxScale = 8.0;

// Picks how a value is checked and where it is stored. Screen and Scale write through their
// parsers and set no member pointer.
enum class Kind { Path, Screen, Text, Address, Scale, Flag };

struct Option {
    std::string_view name;
    Kind kind;
    std::optional<std::string> LaunchOptions::*field = nullptr; // text options only
    bool LaunchOptions::*flag = nullptr;                        // flags only
};

// Looked up by exact name before any '='. "-h" is the only short name. Entries without a `field`
// or `flag` rely on the nullptr defaults.
constexpr Option kOptions[] = {
    {"--script", Kind::Path, &LaunchOptions::script},
    {"--screen", Kind::Screen, nullptr},
    {"--model", Kind::Text, &LaunchOptions::model},
    {"--system-version", Kind::Text, &LaunchOptions::systemVersion},
    {"--documents", Kind::Path, &LaunchOptions::documents},
    {"--lookup-base", Kind::Address, &LaunchOptions::lookupBase},
    {"--map-base", Kind::Address, &LaunchOptions::mapBase},
    {"--apps-url", Kind::Address, &LaunchOptions::appsUrl},
    {"--ads-base", Kind::Address, &LaunchOptions::adsBase},
    {"--scale", Kind::Scale},
    {"--verbose", Kind::Flag, nullptr, &LaunchOptions::verbose},
    {"--help", Kind::Flag, nullptr, &LaunchOptions::help},
    {"-h", Kind::Flag, nullptr, &LaunchOptions::help},
    {"--version", Kind::Flag, nullptr, &LaunchOptions::version},
};

bool parseScale(std::string_view text, LaunchOptions& options) {
    double scale = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), scale);
    // The negated comparisons also reject a NaN that from_chars may read from "nan", since every
    // comparison with NaN is false. "inf" fails the upper bound.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !(scale >= kMinScale) || !(scale <= kMaxScale))
        return false;
    options.scale = scale;
    return true;
}

const Option* findOption(std::string_view name) {
    for (const Option& option : kOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// A value never starts with "--": that is the next option, the value forgotten.
bool isOptionName(std::string_view arg) {
    // A lone "-" for standard input, or "-h", is therefore taken as a value.
    return arg.starts_with("--");
}

} // namespace

// Flags and options are processed in argv order, so a repeated option keeps its last value.
bool parseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string& error) {
    // First only the script, so that any later error is reported the scripted way.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--script" && !isOptionName(argv[i + 1]))
            options.script = argv[i + 1];
    // In this pre-pass a "--script=" form overrides an earlier "--script FILE" form.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--script="))
            options.script = std::string(std::string_view(argv[i]).substr(9));

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        // Arguments without a leading '-' are never looked up, and are reported as unexpected.
        const Option* option = arg.starts_with("-") ? findOption(name) : nullptr;
        if (!option) {
            error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                         : "unexpected argument '" + std::string(arg) + "'";
            return false;
        }
        if (option->kind == Kind::Flag) {
            // "--help=yes" is rejected rather than ignored.
            if (equals != std::string_view::npos) {
                error = std::string(name) + " takes no value";
                return false;
            }
            options.*(option->flag) = true;
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < argc && !isOptionName(argv[i + 1])) {
            // Consumes the next argument, so the loop skips it.
            value = argv[++i];
        } else {
            error = std::string(name) + " needs a value";
            return false;
        }
        const std::string shown = std::string(name) + " '" + std::string(value) + "'";
        // Catches "--model=", which has an '=' but no value.
        if (value.empty()) {
            error = std::string(name) + " needs a value";
            return false;
        }
        switch (option->kind) {
        case Kind::Screen:
            if (!parseScreen(value, options)) {
                error = "bad " + shown + ": expected WIDTHxHEIGHT in points, each 1 to " +
                        std::to_string(kMaxScreenSide);
                return false;
            }
            continue;
        case Kind::Scale:
            if (!parseScale(value, options)) {
                error = "bad " + shown + ": expected a number from 0.25 to 8";
                return false;
            }
            continue;
        case Kind::Flag:
            continue;
        case Kind::Address:
            if (!isAddress(value)) {
                error = "bad " + shown + ": expected an address like http://host:port";
                return false;
            }
            break;
        case Kind::Path:
        case Kind::Text:
            break;
        }
        // Path and Text values are stored unchecked. Address values reach this line only after
        // isAddress passes.
        options.*(option->field) = std::string(value);
    }
    return true;
}

// The default addresses are macros from BuildConfig joined to the adjacent literals at compile
// time, so the text shows whatever this build uses.
std::string launchUsage() {
    return std::string(
        "Usage: terrabo [OPTION]...\n"
        "An interactive globe of the Earth: find a place and the globe turns to it.\n"
        "\n"
        "  --scale F             start with F window pixels per point (0.25 to 8;\n"
        "                        default: as large as fits the screen comfortably)\n"
        "  --screen WxH          a fixed phone screen in points (default: 320 wide\n"
        "                        and as tall as the window's portrait shape, at\n"
        "                        least 480)\n"
        "  --verbose             diagnostic log on standard error instead of the\n"
        "                        system journal\n"
        "  --documents DIR       folder of the search history (default: the app's\n"
        "                        data folder)\n"
        "  --lookup-base URL     place lookup service (default " TERRABO_LOOKUP_BASE ")\n"
        "  --map-base URL        web map service (default " TERRABO_MAP_BASE ")\n"
        "  --apps-url URL        apps page (default " TERRABO_APPS_URL ")\n"
        "  --ads-base URL        house ad service (default " TERRABO_ADS_BASE ")\n"
        "  --model NAME          device model, for layout checks\n"
        "  --system-version V    system version, for frame-timing checks\n"
        "  --script FILE         play a script instead of a person ('-': standard input)\n"
        "  -h, --help            show this help and exit\n"
        "      --version         show the version and exit\n"
        "\n"
        "With the built-in addresses and nothing answering there, the app starts\n"
        "the bundled terrabo-server itself, so everything works offline.\n"
        "\n"
        "Keys: + or = zoom in, - zoom out (the mouse wheel too), Esc clears the\n"
        "search field, F11 full screen, Ctrl+Q quit.\n");
}

} // namespace terrabo
