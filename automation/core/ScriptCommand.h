/*
 * Describes each script command as a plain struct holding its already checked arguments, and
 * gathers them in the Command variant that parseScriptLine fills and runCommand dispatches on by
 * type. The defaulted equality on every struct lets a parsed command be compared whole against an
 * expected one. The default member values are the ones the parser keeps when an optional word is
 * left out, such as 1 tap, 10 steps, a 1/60 second time step, 20 seconds for the panel wait or 5
 * for the suggestions wait.
 */
#pragma once

#include "automation/core/Json.h"
#include "automation/core/ScriptTarget.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace terrabo::automation {

namespace command {

// Advances count frames through target.frames, each dt seconds long; a script may ask for 0 to
// 100000000 frames and any dt of 0 or more.
struct Frames {
    int count = 0;
    double dt = 1.0 / 60.0;
    friend bool operator==(const Frames&, const Frames&) = default;
};
// One raw touch event at a single phase; taps is passed through to the target unchanged, 1 to 1000
// when read from a script.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;
    int taps = 1;
    friend bool operator==(const Touch&, const Touch&) = default;
};
struct Tap {
    float x = 0, y = 0;
    int taps = 1;
    friend bool operator==(const Tap&, const Tap&) = default;
};
// steps is the number of Moved events between the Began at (x1, y1) and the Ended at (x2, y2); 0
// gives a press and a release with no movement between.
struct Swipe {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int steps = 10;
    friend bool operator==(const Swipe&, const Swipe&) = default;
};
// The fingers sit at x - distance / 2 and x + distance / 2 on the line y, moving from the from
// distance to the to distance in steps Moved events; both distances are 0 or more.
struct Pinch {
    float x = 0, y = 0;     // the centre between the fingers
    float from = 0, to = 0; // their distance apart
    int steps = 10;
    friend bool operator==(const Pinch&, const Pinch&) = default;
};
struct Button {
    std::string name;
    friend bool operator==(const Button&, const Button&) = default;
};
struct Type {
    std::string text;
    friend bool operator==(const Type&, const Type&) = default;
};
struct Return {
    friend bool operator==(const Return&, const Return&) = default;
};
struct AlertOk {
    friend bool operator==(const AlertOk&, const AlertOk&) = default;
};
struct PanelWaitLoaded {
    double seconds = 20.0;
    friend bool operator==(const PanelWaitLoaded&, const PanelWaitLoaded&) = default;
};
struct App {
    AppEvent event = AppEvent::Activate;
    friend bool operator==(const App&, const App&) = default;
};
struct Network {
    NetworkAnswer answer;
    friend bool operator==(const Network&, const Network&) = default;
};
// Latitude and longitude are taken as any finite numbers; no range is checked here.
struct LocationFix {
    double lat = 0, lon = 0;
    friend bool operator==(const LocationFix&, const LocationFix&) = default;
};
struct LocationError {
    friend bool operator==(const LocationError&, const LocationError&) = default;
};
struct Board {
    BoardCell cell = BoardCell::AutoZoomPending;
    double value = 0;
    friend bool operator==(const Board&, const Board&) = default;
};
struct LogClear {
    friend bool operator==(const LogClear&, const LogClear&) = default;
};
struct RequestsClear {
    friend bool operator==(const RequestsClear&, const RequestsClear&) = default;
};
struct State {
    friend bool operator==(const State&, const State&) = default;
};
// Checks one field of the state object, found by a dot-separated path of non-empty segments:
// Equals and Contains compare it with value, while Length compares the field's measured length
// with the whole number held in value.
struct Expect {
    enum class Mode { Equals, Contains, Length };
    std::string path;
    Mode mode = Mode::Equals;
    Json value; // the expected value; for Length the count
    friend bool operator==(const Expect&, const Expect&) = default;
};
struct Screenshot {
    std::string file;
    friend bool operator==(const Screenshot&, const Screenshot&) = default;
};
// Each side is 1 to 8192 pixels when read from a script.
struct Window {
    int width = 0, height = 0; // pixels
    friend bool operator==(const Window&, const Window&) = default;
};
struct Key {
    std::string name;
    friend bool operator==(const Key&, const Key&) = default;
};
// Ranges from -1000 to 1000 when read from a script.
struct Wheel {
    int steps = 0; // notches; negative toward the user
    friend bool operator==(const Wheel&, const Wheel&) = default;
};

struct SuggestionsWait {
    double seconds = 5.0;
    friend bool operator==(const SuggestionsWait&, const SuggestionsWait&) = default;
};
// Ranges from 0 to 1000 when read from a script.
struct Suggestion {
    int row = 0; // from 0
    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

} // namespace command

using Command =
    std::variant<command::Frames, command::Touch, command::Tap, command::Swipe, command::Button,
                 command::Type, command::Return, command::AlertOk, command::PanelWaitLoaded,
                 command::App, command::Network, command::LocationFix, command::LocationError,
                 command::Board, command::LogClear, command::RequestsClear, command::State,
                 command::Expect, command::Screenshot, command::Window, command::Key,
                 command::Wheel, command::SuggestionsWait, command::Suggestion, command::Pinch>;

// command is meaningful only when kind is Command, and error only when kind is Error; for a Blank
// line the command stays default-constructed, which is the variant's first alternative, a Frames
// with count 0.
struct ParsedLine {
    enum class Kind { Blank, Command, Error };
    Kind kind = Kind::Blank;
    Command command;
    std::string error;
};

// One script line (without its newline): blank, a comment (first non-blank
// character '#'), a command, or an error saying what is wrong with it.
ParsedLine parseScriptLine(std::string_view line);

} // namespace terrabo::automation
