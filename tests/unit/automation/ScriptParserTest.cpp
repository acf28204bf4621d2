/*
 * Unit tests for parseScriptLine, which turns one line of an automation script into a ParsedLine
 * whose kind is Blank, Command or Error. One table gives a line for every command along with the
 * Command it must produce, including the defaults filled in for omitted arguments. Another table
 * gives bad lines, each with a fragment the error text must contain. The flags helper ORs network
 * flags into the bit mask a Network command carries, so expected values are built from the same
 * enum the parser uses.
 */
#include "Printers.h"
#include "automation/core/ScriptCommand.h"

#include <gtest/gtest.h>

namespace terrabo::automation {
namespace {

using namespace command;

// ORs each NetworkFlag into one unsigned mask. An empty list gives 0, which is the mask 'network
// offline' is expected to produce.
unsigned flags(std::initializer_list<NetworkFlag> list) {
    unsigned bits = 0;
    for (NetworkFlag flag : list)
        bits |= static_cast<unsigned>(flag);
    return bits;
}

// Whitespace-only lines, a lone carriage return and any line whose first non-blank character is
// '#' are Blank. That includes '#frames x', which would be an error without the hash.
TEST(ScriptParser, SkipsBlankAndCommentLines) {
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented", "#frames x", "\r"})
        EXPECT_EQ(parseScriptLine(line).kind, ParsedLine::Kind::Blank) << '"' << line << '"';
}

// Commands compare with ==, so each case checks both the command alternative and every field,
// defaults included. Frames uses a step of 1/60 s, touch and tap use one tap, swipe and pinch use
// 10 steps, panel wait-loaded waits 20 and suggestions wait waits 5.
TEST(ScriptParser, ParsesEveryCommand) {
    struct Case {
        const char* line;
        Command command;
    };
    using Mode = Expect::Mode;
    // type keeps everything after the single space that follows the word, so leading, inner and
    // trailing spaces survive, and 'type' alone gives an empty string. screenshot trims trailing
    // blanks from its file name. expect parses its value as JSON, and the words contains or length
    // switch its mode, while a quoted "length" stays a plain value.
    const Case cases[] = {
        {"frames 2", Frames{2, 1.0 / 60.0}},
        {"frames 0", Frames{0, 1.0 / 60.0}},
        {"frames 3 0.5", Frames{3, 0.5}},
        {"  frames\t1   0  ", Frames{1, 0.0}},
        {"frames 1\r", Frames{1, 1.0 / 60.0}},
        {"touch began 10 20", Touch{TouchPhase::Began, 10, 20, 1}},
        {"touch began 10.5 -2 2", Touch{TouchPhase::Began, 10.5f, -2, 2}},
        {"touch moved 1 2", Touch{TouchPhase::Moved, 1, 2, 1}},
        {"touch ended 1 2", Touch{TouchPhase::Ended, 1, 2, 1}},
        {"touch cancelled 1 2", Touch{TouchPhase::Cancelled, 1, 2, 1}},
        {"tap 160 240", Tap{160, 240, 1}},
        {"tap 160 240 2", Tap{160, 240, 2}},
        {"swipe 60 240 200 240", Swipe{60, 240, 200, 240, 10}},
        {"swipe 1 2 3 4 5", Swipe{1, 2, 3, 4, 5}},
        {"button zoomIn", Button{"zoomIn"}},
        {"button done", Button{"done"}},
        {"type Paris", Type{"Paris"}},
        {"type New  York ", Type{"New  York "}},
        {"type  lead", Type{" lead"}},
        {"type Zürich", Type{"Zürich"}},
        {"type", Type{""}},
        {"type ", Type{""}},
        {"return", Return{}},
        {"alert ok", AlertOk{}},
        {"panel wait-loaded", PanelWaitLoaded{20}},
        {"panel wait-loaded 2.5", PanelWaitLoaded{2.5}},
        {"app resign", App{AppEvent::Resign}},
        {"app memory-warning", App{AppEvent::MemoryWarning}},
        {"app time-change", App{AppEvent::TimeChange}},
        {"network offline", Network{{0}}},
        {"network wifi", Network{{flags({NetworkFlag::Reachable})}}},
        {"network cellular", Network{{flags({NetworkFlag::Reachable, NetworkFlag::Cellular})}}},
        {"network flags reachable,connection-required,intervention-required",
         Network{{flags({NetworkFlag::Reachable, NetworkFlag::ConnectionRequired,
                         NetworkFlag::InterventionRequired})}}},
        {"network flags on-traffic, on-demand",
         Network{{flags({NetworkFlag::OnTraffic, NetworkFlag::OnDemand})}}},
        {"location fix 48.85 2.35", LocationFix{48.85, 2.35}},
        {"location fix -33.9 -70", LocationFix{-33.9, -70}},
        {"location error", LocationError{}},
        {"board spinOn 0", Board{BoardCell::SpinOn, 0}},
        {"board targetLat 48.5", Board{BoardCell::TargetLat, 48.5}},
        {"board zoomOutPending 1", Board{BoardCell::ZoomOutPending, 1}},
        {"log clear", LogClear{}},
        {"requests clear", RequestsClear{}},
        {"state", State{}},
        {"expect world.xFactor 0.8", Expect{"world.xFactor", Mode::Equals, 0.8}},
        {"expect label null", Expect{"label", Mode::Equals, Json()}},
        {"expect world.cam [0, 0, 5]", Expect{"world.cam", Mode::Equals, Json::array({0, 0, 5})}},
        {R"(expect alerts.0 {"title": "Sorry", "buttons": ["OK"]})",
         Expect{"alerts.0", Mode::Equals,
                Json::object({{"title", "Sorry"}, {"buttons", Json::array({"OK"})}})}},
        {R"(expect log contains "zoom in !!!!!")", Expect{"log", Mode::Contains, "zoom in !!!!!"}},
        {R"(expect label.text contains "contains")",
         Expect{"label.text", Mode::Contains, "contains"}},
        {R"(expect overlay.str "length")", Expect{"overlay.str", Mode::Equals, "length"}},
        {"expect alerts length 0", Expect{"alerts", Mode::Length, 0}},
        {"screenshot out/globe.png", Screenshot{"out/globe.png"}},
        {"screenshot my shot.png  ", Screenshot{"my shot.png"}},
        {"window 640 960", Window{640, 960}},
        {"key Escape", Key{"Escape"}},
        {"key ctrl+q", Key{"ctrl+q"}},
        {"key a", Key{"a"}},
        {"key é", Key{"é"}},
        {"key 東", Key{"東"}},
        {"wheel 3", Wheel{3}},
        {"wheel -2", Wheel{-2}},
        {"key Up", Key{"Up"}},
        {"key Down", Key{"Down"}},
        {"suggestions wait", SuggestionsWait{5.0}},
        {"suggestions wait 0.5", SuggestionsWait{0.5}},
        {"suggestion 0", Suggestion{0}},
        {"suggestion 5", Suggestion{5}},
        {"pinch 160 240 100 200", Pinch{160, 240, 100, 200, 10}},
        {"pinch 160.5 240 200 0 3", Pinch{160.5f, 240, 200, 0, 3}},
    };
    // ASSERT ends the test at the first line that does not parse as a command and prints the
    // parser's message for it.
    for (const Case& c : cases) {
        const ParsedLine parsed = parseScriptLine(c.line);
        ASSERT_EQ(parsed.kind, ParsedLine::Kind::Command) << c.line << ": " << parsed.error;
        // A mismatch reports the script line only, since EXPECT_TRUE does not print the two
        // Command values.
        EXPECT_TRUE(parsed.command == c.command) << c.line;
    }
}

// Each reason only has to appear somewhere in the full message, which also names the command and
// its usage. The cases cover unknown words, missing and extra arguments, and out-of-range numbers
// such as width 0, height 9000, wheel 5000 or a coordinate of 1e40. Command, button and key names
// are case-sensitive, and a key name that is not valid UTF-8 counts as unknown.
TEST(ScriptParser, RejectsBadLinesWithAReason) {
    struct Case {
        const char* line;
        const char* reason; // part of the message
    };
    // Numbers are checked by role. Frame counts, rows and step counts must be whole and
    // non-negative, time steps must be finite and non-negative, and a coordinate of inf is
    // refused.
    const Case cases[] = {
        {"fly to the moon", "unknown command 'fly'"},
        {"window 640", "missing H"},
        {"window 0 480", "bad width '0'"},
        {"window 640 480 2", "unexpected '2'"},
        {"window 640 9000", "bad height '9000'"},
        {"key", "missing NAME"},
        {"key escape", "unknown key 'escape'"},
        {"key ab", "unknown key 'ab'"},
        {"key \xC3", "unknown key"},
        {"key \xE0\x80\xAF", "unknown key"}, // overlong
        {"key Return now", "unexpected 'now'"},
        {"wheel", "missing STEPS"},
        {"suggestions", "missing wait"},
        {"suggestions show", "unknown suggestions action 'show'"},
        {"suggestions wait -1", "bad time '-1'"},
        {"suggestions wait 1 2", "unexpected '2'"},
        {"suggestion", "missing N"},
        {"suggestion -1", "bad row '-1'"},
        {"suggestion 1.5", "bad row '1.5'"},
        {"suggestion 1 2", "unexpected '2'"},
        {"wheel 1.5", "bad step count '1.5'"},
        {"wheel 5000", "bad step count '5000'"},
        {"Frames 1", "unknown command 'Frames'"},
        {"typed x", "unknown command 'typed'"},
        {"frames", "missing N"},
        {"frames x", "bad frame count 'x'"},
        {"frames -1", "bad frame count '-1'"},
        {"frames 1.5", "bad frame count '1.5'"},
        {"frames 99999999999999999999", "bad frame count"},
        {"frames 1 -0.1", "bad time step '-0.1'"},
        {"frames 1 nan", "bad time step 'nan'"},
        {"frames 1 0.1 2", "unexpected '2'"},
        {"touch pressed 1 2", "unknown phase 'pressed'"},
        {"touch began 1", "missing Y"},
        {"touch began 1 y", "bad Y 'y'"},
        {"touch began 1 2 0", "bad tap count '0'"},
        {"touch began 1 2 1 9", "unexpected '9'"},
        {"touch began 1e40 2", "out of range"},
        {"tap 1 inf", "bad Y 'inf'"},
        {"swipe 1 2 3", "missing Y2"},
        {"swipe 1 2 3 4 -1", "bad step count '-1'"},
        {"pinch 160 240 100", "missing TO"},
        {"pinch 160 240 -100 50", "bad distance"},
        {"pinch 160 240 100 50 -1", "bad step count '-1'"},
        {"pinch 160 240 100 50 2 1", "unexpected '1'"},
        {"button", "missing NAME"},
        {"button settings", "unknown button 'settings'"},
        {"button zoomin", "unknown button 'zoomin'"},
        {"return now", "unexpected 'now'"},
        {"alert", "missing ok"},
        {"alert cancel", "unknown alert action 'cancel'"},
        {"panel wait", "unknown panel action 'wait'"},
        {"panel wait-loaded soon", "bad time 'soon'"},
        {"app sleep", "unknown event 'sleep'"},
        {"app", "missing EVENT"},
        {"network 5g", "unknown network answer '5g'"},
        {"network flags", "missing flags"},
        {"network flags reachable,,cellular", "unknown flag ''"},
        {"network flags reachable,fast", "unknown flag 'fast'"},
        {"network wifi now", "unexpected 'now'"},
        {"location", "missing fix or error"},
        {"location fix 1", "missing LON"},
        {"location fix north 1", "bad latitude 'north'"},
        {"location lost", "unknown location answer 'lost'"},
        {"board spin 1", "unknown cell 'spin'"},
        {"board spinOn", "missing VALUE"},
        {"board spinOn yes", "bad value 'yes'"},
        {"log", "missing clear"},
        {"log flush", "unknown action 'flush'"},
        {"requests clear all", "unexpected 'all'"},
        {"state now", "unexpected 'now'"},
        {"expect", "missing PATH"},
        {"expect world.xFactor", "missing VALUE"},
        {"expect world..cam 1", "bad path 'world..cam'"},
        {"expect .frame 1", "bad path '.frame'"},
        {"expect label.text Paris", "bad JSON value 'Paris'"},
        {"expect world.cam [0, 0", "bad JSON value"},
        {"expect log contains", "missing VALUE after contains"},
        {"expect log contains zoom", "bad JSON value 'zoom'"},
        {"expect alerts length", "missing N after length"},
        {"expect alerts length two", "bad length 'two'"},
        {"expect alerts length 1 2", "unexpected '2'"},
        {"screenshot", "missing FILE"},
    };
    // The kind must be Error before the message is searched, so a line that parses as a command
    // stops the test at that line.
    for (const Case& c : cases) {
        const ParsedLine parsed = parseScriptLine(c.line);
        ASSERT_EQ(parsed.kind, ParsedLine::Kind::Error) << c.line;
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos)
            << c.line << " -> " << parsed.error;
    }
}

// The full message has three parts: the command word, then the problem with the offending token
// and what was expected, then the command's usage after 'usage:'.
TEST(ScriptParser, ErrorNamesTheCommandsUsage) {
    EXPECT_EQ(parseScriptLine("frames x").error,
              "frames: bad frame count 'x', expected a whole number >= 0; usage: frames N [DT]");
}

} // namespace
} // namespace terrabo::automation
