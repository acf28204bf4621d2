/*
 * Turns one script line into a Command. The line is trimmed, skipped if it is blank or a comment,
 * and split into words at blanks and tabs; its first word must match an entry in kSyntax, whose
 * usage text ends any error message for that command. parseCommand hands the parser for that
 * command a LineParser wrapping the shared Words cursor, and the parser pulls words in order,
 * range-checks them and rejects leftover text with end(). Any problem throws Failure, which
 * parseScriptLine catches and turns into an Error line, so no half-filled command is returned.
 */
#include "automation/core/ScriptCommand.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>

namespace terrabo::automation {

namespace {

// Only space and tab separate words; parseScriptLine strips a trailing CR, and any other
// whitespace stays part of a word.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads the words of a line one by one, and what is left of it.
class Words {
  public:
    explicit Words(std::string_view line) : rest_(line) {}

    // Skips leading blanks, returns the run of non-blank characters and leaves rest_ starting at
    // the blank that ended it; once only blanks remain it returns nullopt.
    std::optional<std::string_view> next() {
        rest_ = trimLeft(rest_);
        if (rest_.empty())
            return std::nullopt;
        std::size_t end = 0;
        while (end < rest_.size() && !isBlank(rest_[end]))
            ++end;
        std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }
    // atEnd and rest look ahead without consuming; rest is how the network flags, expect and
    // screenshot commands take text that holds blanks.
    bool atEnd() const { return trimLeft(rest_).empty(); }
    std::string_view rest() const { return trim(rest_); }

  private:
    std::string_view rest_;
};

// Carries the finished message, already prefixed with the command name and followed by its usage.
struct Failure {
    std::string message;
};

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// from_chars: the same digits whatever the process locale.
std::optional<long long> toInteger(std::string_view word) {
    // The whole word must be read: "12x" stops before the x and is refused, and from_chars itself
    // refuses a leading "+" and any value beyond the range of long long.
    long long value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::optional<double> toReal(std::string_view word) {
    // The general format takes both "1.5" and "1e3"; from_chars also reads "inf" and "nan", which
    // the finiteness check then refuses, and a value too large for a double comes back as an
    // error.
    double value = 0;
    const auto result =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Parses one command; each step either fills the command or throws a Failure
// that becomes the line's error (parsing runs between frames, never inside one).
class LineParser {
  public:
    LineParser(std::string_view name, std::string_view usage, Words& words)
        : name_(name), usage_(usage), words_(words) {}

    // Takes the next word or fails with "missing WHAT", where what names the argument as the usage
    // writes it.
    std::string_view word(const char* what) {
        std::optional<std::string_view> w = words_.next();
        if (!w)
            fail("missing " + std::string(what));
        return *w;
    }
    std::optional<std::string_view> optionalWord() { return words_.next(); }
    // Each parser calls this last so trailing words are an error, quoted as the whole trimmed rest
    // of the line.
    void end() {
        if (!words_.atEnd())
            fail("unexpected " + quoted(words_.rest()));
    }

    // Both bounds are inclusive; the callers that cast the result to int pass bounds that fit in
    // it.
    long long integer(std::string_view w, const char* what, long long min, long long max) {
        std::optional<long long> value = toInteger(w);
        if (!value || *value < min || *value > max)
            fail(std::string("bad ") + what + " " + quoted(w) +
                 ", expected a whole number >= " + std::to_string(min));
        return *value;
    }
    double real(std::string_view w, const char* what) {
        std::optional<double> value = toReal(w);
        if (!value)
            fail(std::string("bad ") + what + " " + quoted(w) + ", expected a number");
        return *value;
    }
    // Zero is allowed; used for the frame time step and the wait times.
    double nonNegative(std::string_view w, const char* what) {
        const double value = real(w, what);
        if (value < 0)
            fail(std::string("bad ") + what + " " + quoted(w) + ", expected a number >= 0");
        return value;
    }
    // Read as a double and refused when its magnitude exceeds FLT_MAX, so the cast to float stays
    // finite: "1e39" is a valid double but fails here.
    float coordinate(std::string_view w, const char* what) {
        const double value = real(w, what);
        if (std::fabs(value) > FLT_MAX)
            fail(std::string("bad ") + what + " " + quoted(w) + ", out of range");
        return static_cast<float>(value);
    }
    // An absent word means 1 tap; a present one must be 1 to 1000.
    int taps(std::optional<std::string_view> w) {
        return w ? static_cast<int>(integer(*w, "tap count", 1, 1000)) : 1;
    }

    // Every error message has the shape "NAME: WHAT; usage: USAGE", for example "tap: missing Y;
    // usage: tap X Y [TAPS]".
    [[noreturn]] void fail(const std::string& what) {
        throw Failure{std::string(name_) + ": " + what + "; usage: " + std::string(usage_)};
    }

  private:
    std::string_view name_;
    std::string_view usage_;
    Words& words_;
};

// The upper bound for frame counts and expected lengths; it fits in an int.
constexpr long long kMaxCount = 100'000'000;

Command parseFrames(LineParser& p) {
    command::Frames c;
    // "frames 30" gives 30 frames of 1/60 s each, and "frames 30 0.1" gives 30 frames of 0.1 s.
    c.count = static_cast<int>(p.integer(p.word("N"), "frame count", 0, kMaxCount));
    if (std::optional<std::string_view> dt = p.optionalWord())
        c.dt = p.nonNegative(*dt, "time step");
    p.end();
    return c;
}

Command parseTouch(LineParser& p) {
    command::Touch c;
    const std::string_view phase = p.word("phase");
    std::optional<TouchPhase> value = touchPhaseFromName(phase);
    if (!value)
        p.fail("unknown phase " + quoted(phase));
    c.phase = *value;
    c.x = p.coordinate(p.word("X"), "X");
    c.y = p.coordinate(p.word("Y"), "Y");
    c.taps = p.taps(p.optionalWord());
    p.end();
    return c;
}

Command parseTap(LineParser& p) {
    command::Tap c;
    c.x = p.coordinate(p.word("X"), "X");
    c.y = p.coordinate(p.word("Y"), "Y");
    c.taps = p.taps(p.optionalWord());
    p.end();
    return c;
}

Command parseSwipe(LineParser& p) {
    command::Swipe c;
    c.x1 = p.coordinate(p.word("X1"), "X1");
    c.y1 = p.coordinate(p.word("Y1"), "Y1");
    c.x2 = p.coordinate(p.word("X2"), "X2");
    c.y2 = p.coordinate(p.word("Y2"), "Y2");
    // From 0 to 100000 steps; 0 means the swipe has no Moved events.
    if (std::optional<std::string_view> steps = p.optionalWord())
        c.steps = static_cast<int>(p.integer(*steps, "step count", 0, 100'000));
    p.end();
    return c;
}

Command parsePinch(LineParser& p) {
    command::Pinch c;
    c.x = p.coordinate(p.word("X"), "X");
    c.y = p.coordinate(p.word("Y"), "Y");
    c.from = p.coordinate(p.word("FROM"), "FROM");
    c.to = p.coordinate(p.word("TO"), "TO");
    // Checked only after all four words are read, so a malformed word is reported as a number
    // error before the distances are compared.
    if (c.from < 0 || c.to < 0)
        p.fail("bad distance, expected a number >= 0");
    if (std::optional<std::string_view> steps = p.optionalWord())
        c.steps = static_cast<int>(p.integer(*steps, "step count", 0, 100'000));
    p.end();
    return c;
}

Command parseButton(LineParser& p) {
    const std::string_view name = p.word("NAME");
    if (!isScriptButton(name))
        p.fail("unknown button " + quoted(name));
    p.end();
    return command::Button{std::string(name)};
}

Command parseAlert(LineParser& p) {
    // The word is named "ok" so that a bare "alert" reads "missing ok".
    const std::string_view what = p.word("ok");
    if (what != "ok")
        p.fail("unknown alert action " + quoted(what));
    p.end();
    return command::AlertOk{};
}

Command parsePanel(LineParser& p) {
    const std::string_view what = p.word("wait-loaded");
    if (what != "wait-loaded")
        p.fail("unknown panel action " + quoted(what));
    command::PanelWaitLoaded c;
    if (std::optional<std::string_view> seconds = p.optionalWord())
        c.seconds = p.nonNegative(*seconds, "time");
    p.end();
    return c;
}

Command parseApp(LineParser& p) {
    const std::string_view name = p.word("EVENT");
    std::optional<AppEvent> event = appEventFromName(name);
    if (!event)
        p.fail("unknown event " + quoted(name));
    p.end();
    return command::App{*event};
}

// Takes the Words cursor directly because the flags form reads the whole rest of the line rather
// than one word.
Command parseNetwork(LineParser& p, Words& words) {
    const std::string_view kind = p.word("kind");
    NetworkAnswer answer;
    if (kind == "offline") {
        answer.flags = 0;
    } else if (kind == "wifi") {
        answer.flags = static_cast<unsigned>(NetworkFlag::Reachable);
    } else if (kind == "cellular") {
        answer.flags = static_cast<unsigned>(NetworkFlag::Reachable) |
                       static_cast<unsigned>(NetworkFlag::Cellular);
    } else if (kind == "flags") {
        // "reachable,cellular"; blanks around the commas are tolerated.
        std::string_view list = words.rest();
        // The rest has been trimmed at both ends, so an empty list here means nothing followed
        // "flags".
        if (list.empty())
            p.fail("missing flags");
        answer.flags = 0;
        // Splits on commas and looks up each trimmed piece: "reachable, cellular" gives
        // "reachable" and then "cellular", so the mask is Reachable | Cellular. An empty piece, as
        // in "reachable,", matches no flag and fails, and "reachable cellular" without a comma is
        // looked up as one unknown name.
        while (true) {
            const std::size_t comma = list.find(',');
            const std::string_view name = trim(list.substr(0, comma));
            std::optional<NetworkFlag> flag = networkFlagFromName(name);
            if (!flag)
                p.fail("unknown flag " + quoted(name));
            answer.flags |= static_cast<unsigned>(*flag);
            if (comma == std::string_view::npos)
                break;
            list.remove_prefix(comma + 1);
        }
        // Returns without end(), since the list used up the rest of the line.
        return command::Network{answer};
    } else {
        p.fail("unknown network answer " + quoted(kind));
    }
    p.end();
    return command::Network{answer};
}

Command parseLocation(LineParser& p) {
    const std::string_view what = p.word("fix or error");
    // "error" takes no further words; any other word than "fix" is refused before the coordinates
    // are read.
    if (what == "error") {
        p.end();
        return command::LocationError{};
    }
    if (what != "fix")
        p.fail("unknown location answer " + quoted(what));
    command::LocationFix c;
    c.lat = p.real(p.word("LAT"), "latitude");
    c.lon = p.real(p.word("LON"), "longitude");
    p.end();
    return c;
}

Command parseBoard(LineParser& p) {
    const std::string_view name = p.word("CELL");
    std::optional<BoardCell> cell = boardCellFromName(name);
    if (!cell)
        p.fail("unknown cell " + quoted(name));
    // The VALUE word is read only after the cell name has been accepted, so an unknown cell is
    // reported first.
    command::Board c{*cell, p.real(p.word("VALUE"), "value")};
    p.end();
    return c;
}

// Shared by the log and requests commands; the command to return is passed in ready-made and only
// the word "clear" is checked.
Command parseClear(LineParser& p, Command cleared) {
    const std::string_view what = p.word("clear");
    if (what != "clear")
        p.fail("unknown action " + quoted(what));
    p.end();
    return cleared;
}

// Accepts non-empty segments joined by dots: "a.b" passes, while "", ".a", "a..b" and "a." fail.
// For "a.", the first segment ends at the dot, and then a search from 2 finds no dot and the last
// segment spans 2 to 2, which is empty.
bool validPath(std::string_view path) {
    if (path.empty())
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? path.size() : dot;
        if (end == start)
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// The parser's own error text is appended after the quoted value.
Json jsonArgument(LineParser& p, std::string_view text) {
    std::string error;
    std::optional<Json> value = parseJson(text, &error);
    if (!value)
        p.fail("bad JSON value " + quoted(text) + ": " + error);
    return std::move(*value);
}

// The path is read through the LineParser, and the value from the remaining text through a second
// Words cursor, so a JSON value may hold blanks, as in {"a": 1}.
Command parseExpect(LineParser& p, Words& words) {
    command::Expect c;
    const std::string_view path = p.word("PATH");
    if (!validPath(path))
        p.fail("bad path " + quoted(path));
    c.path = std::string(path);
    const std::string_view rest = words.rest();
    Words after(rest);
    const std::optional<std::string_view> first = after.next();
    if (!first)
        p.fail("missing VALUE");
    // A JSON string is written quoted, so a literal "contains" in quotes does not equal the bare
    // keyword and is compared as a value.
    if (*first == "contains") {
        c.mode = command::Expect::Mode::Contains;
        if (after.atEnd())
            p.fail("missing VALUE after contains");
        // The value is everything after the keyword, trimmed.
        c.value = jsonArgument(p, after.rest());
    } else if (*first == "length") {
        c.mode = command::Expect::Mode::Length;
        std::optional<std::string_view> n = after.next();
        if (!n)
            p.fail("missing N after length");
        // Stored as a JSON integer; the runner compares it with the measured length as a double.
        c.value = Json(p.integer(*n, "length", 0, kMaxCount));
        if (!after.atEnd())
            p.fail("unexpected " + quoted(after.rest()));
    } else {
        // Otherwise the whole rest, first word included, is the JSON value: "expect a.b [1, 2]"
        // gives the array [1, 2].
        c.value = jsonArgument(p, rest);
    }
    // No end() call here, since every branch has either used up or checked the rest of the line.
    return c;
}

// Larger windows would ask the GL driver for gigabytes of framebuffer.
constexpr long long kMaxWindowSide = 8192;

Command parseWindow(LineParser& p) {
    command::Window c;
    c.width = static_cast<int>(p.integer(p.word("W"), "width", 1, kMaxWindowSide));
    c.height = static_cast<int>(p.integer(p.word("H"), "height", 1, kMaxWindowSide));
    p.end();
    return c;
}

Command parseKey(LineParser& p) {
    const std::string_view name = p.word("NAME");
    if (!isScriptKey(name))
        p.fail("unknown key " + quoted(name));
    p.end();
    return command::Key{std::string(name)};
}

Command parseWheel(LineParser& p) {
    command::Wheel c;
    // Negative counts are allowed here, unlike the other step counts.
    c.steps = static_cast<int>(p.integer(p.word("STEPS"), "step count", -1000, 1000));
    p.end();
    return c;
}

Command parseSuggestions(LineParser& p) {
    const std::string_view what = p.word("wait");
    if (what != "wait")
        p.fail("unknown suggestions action " + quoted(what));
    command::SuggestionsWait c;
    if (std::optional<std::string_view> seconds = p.optionalWord())
        c.seconds = p.nonNegative(*seconds, "time");
    p.end();
    return c;
}

Command parseSuggestion(LineParser& p) {
    command::Suggestion c;
    c.row = static_cast<int>(p.integer(p.word("N"), "row", 0, 1000));
    p.end();
    return c;
}

// A command word and the usage line shown in its error messages.
struct Syntax {
    std::string_view name;
    std::string_view usage;
};

// Also serves as the list of known commands: parseScriptLine rejects any first word not named here
// before parseCommand is reached.
constexpr Syntax kSyntax[] = {
    {"frames", "frames N [DT]"},
    {"touch", "touch began|moved|ended|cancelled X Y [TAPS]"},
    {"tap", "tap X Y [TAPS]"},
    {"swipe", "swipe X1 Y1 X2 Y2 [STEPS]"},
    {"button", "button zoomIn|zoomOut|search|more|flag|home|done"},
    {"type", "type TEXT"},
    {"return", "return"},
    {"alert", "alert ok"},
    {"panel", "panel wait-loaded [SECONDS]"},
    {"app", "app resign|activate|background|foreground|terminate|memory-warning|time-change"},
    {"network", "network offline|wifi|cellular|flags F,..."},
    {"location", "location fix LAT LON | location error"},
    {"board", "board CELL VALUE"},
    {"log", "log clear"},
    {"requests", "requests clear"},
    {"state", "state"},
    {"expect", "expect PATH VALUE | expect PATH contains VALUE | expect PATH length N"},
    {"screenshot", "screenshot FILE"},
    {"window", "window W H"},
    {"key", "key Escape|Return|Up|Down|plus|minus|equal|F11|ctrl+q|CHARACTER"},
    {"wheel", "wheel STEPS"},
    {"suggestions", "suggestions wait [SECONDS]"},
    {"suggestion", "suggestion N"},
    {"pinch", "pinch X Y FROM TO [STEPS]"},
};

// afterName is the line from just past the command word, untrimmed, and only the type command uses
// it; words has already consumed the command word.
Command parseCommand(std::string_view name, std::string_view usage, std::string_view afterName,
                     Words& words) {
    LineParser p(name, usage, words);
    if (name == "frames")
        return parseFrames(p);
    if (name == "touch")
        return parseTouch(p);
    if (name == "tap")
        return parseTap(p);
    if (name == "swipe")
        return parseSwipe(p);
    if (name == "button")
        return parseButton(p);
    if (name == "type") {
        // The text is the rest of the line as written, inner and trailing
        // blanks included; only the one blank after the word separates.
        if (!afterName.empty())
            afterName.remove_prefix(1);
        return command::Type{std::string(afterName)};
    }
    if (name == "return") {
        p.end();
        return command::Return{};
    }
    if (name == "alert")
        return parseAlert(p);
    if (name == "panel")
        return parsePanel(p);
    if (name == "app")
        return parseApp(p);
    if (name == "network")
        return parseNetwork(p, words);
    if (name == "location")
        return parseLocation(p);
    if (name == "board")
        return parseBoard(p);
    if (name == "log")
        return parseClear(p, command::LogClear{});
    if (name == "requests")
        return parseClear(p, command::RequestsClear{});
    if (name == "state") {
        p.end();
        return command::State{};
    }
    if (name == "expect")
        return parseExpect(p, words);
    if (name == "window")
        return parseWindow(p);
    if (name == "key")
        return parseKey(p);
    if (name == "wheel")
        return parseWheel(p);
    if (name == "suggestions")
        return parseSuggestions(p);
    if (name == "suggestion")
        return parseSuggestion(p);
    if (name == "pinch")
        return parsePinch(p);
    // screenshot: the file name may hold blanks.
    const std::string_view file = words.rest();
    if (file.empty())
        p.fail("missing FILE");
    return command::Screenshot{std::string(file)};
}

} // namespace

// Never throws Failure to the caller: every parse error ends up in the returned error text.
ParsedLine parseScriptLine(std::string_view line) {
    ParsedLine parsed;
    if (!line.empty() && line.back() == '\r') // scripts written with CRLF line ends
        line.remove_suffix(1);
    // Leading blanks are allowed, so an indented line can still be a comment.
    const std::string_view content = trimLeft(line);
    if (content.empty() || content.front() == '#')
        return parsed;

    Words words(content);
    // There is always a word here, since content is non-empty and does not start with a blank.
    const std::string_view name = *words.next();
    // The command word starts content, so dropping its length leaves exactly the text after it.
    const std::string_view afterName = content.substr(name.size());
    // The matched entry's name and usage are passed on, so parseCommand always receives a name
    // from kSyntax.
    for (const Syntax& syntax : kSyntax) {
        if (syntax.name != name)
            continue;
        try {
            parsed.command = parseCommand(syntax.name, syntax.usage, afterName, words);
            parsed.kind = ParsedLine::Kind::Command;
        } catch (const Failure& failure) {
            parsed.kind = ParsedLine::Kind::Error;
            parsed.error = failure.message;
        }
        return parsed;
    }
    parsed.kind = ParsedLine::Kind::Error;
    parsed.error = "unknown command " + quoted(name);
    return parsed;
}

} // namespace terrabo::automation
