/*
 * Runs a script against a ScriptTarget line by line, writing each answer and failure to out as one
 * JSON object per line. runScript reads and parses each line, and runCommand carries out one
 * command by visiting the Command variant and calling the target. runCommand returns kGoOn to
 * continue or a status that stops the script at once: kScriptError for a command error or
 * kExpectFailed for a failed check; runScript adds kScriptError for a parse error and the app's
 * own status once target.appEnded reports it. Swipes and pinches are expanded here into sequences
 * of single touch or two-finger calls.
 */
#include "automation/core/ScriptRunner.h"

#include "automation/core/StateQuery.h"

#include <fstream>
#include <iostream>
#include <string_view>
#include <type_traits>

namespace terrabo::automation {

namespace {

// The "keep going" result of a command; runScript stops on any other result.
constexpr int kGoOn = -1;

// Flushed at once: a reader sees each answer even if the app dies later.
void writeLine(std::ostream& out, const Json& value) {
    out << dumpJson(value) << '\n';
    out.flush();
}

// Prints the line, path, expected and actual values as one object, for example {"failed": 12,
// "path": "a.b", "expected": 1, "actual": 2}, and yields kExpectFailed.
int expectFailed(std::ostream& out, int line, const command::Expect& expect, Json actual) {
    writeLine(out, Json::object({{"failed", line},
                                 {"path", expect.path},
                                 {"expected", expect.value},
                                 {"actual", std::move(actual)}}));
    return kExpectFailed;
}

int runExpect(const command::Expect& expect, int line, ScriptTarget& target, std::ostream& out) {
    // A fresh state is taken for each expect; actual is a reference, so state must stay alive
    // while actual is used.
    const Json state = target.state();
    const Json& actual = valueAtPath(state, expect.path);
    switch (expect.mode) {
    case command::Expect::Mode::Equals:
        // Equals passes the expected value first, while Contains passes the actual field first.
        return jsonMatches(expect.value, actual) ? kGoOn : expectFailed(out, line, expect, actual);
    case command::Expect::Mode::Contains:
        return jsonContains(actual, expect.value) ? kGoOn : expectFailed(out, line, expect, actual);
    case command::Expect::Mode::Length: {
        const std::optional<std::size_t> length = jsonLength(actual);
        // Compared as doubles because the expected count is held in a Json; a three-element array
        // passes "length 3".
        if (length && static_cast<double>(*length) == expect.value.get<double>())
            return kGoOn;
        // The measured length; null when the field has none (not an array or string).
        return expectFailed(out, line, expect, length ? Json(*length) : Json());
    }
    }
    return kGoOn;
}

void swipe(const command::Swipe& s, ScriptTarget& target) {
    target.touch(TouchPhase::Began, s.x1, s.y1, 1);
    for (int i = 1; i <= s.steps; ++i) {
        // The last step lands exactly on the end point, free of rounding.
        const bool last = i == s.steps;
        // With x1 = 0, x2 = 100 and 4 steps, the Moved events go to 25, 50, 75 and then exactly
        // 100.
        const double t = static_cast<double>(i) / s.steps;
        const float x = last ? s.x2 : static_cast<float>(s.x1 + (s.x2 - s.x1) * t);
        const float y = last ? s.y2 : static_cast<float>(s.y1 + (s.y2 - s.y1) * t);
        target.touch(TouchPhase::Moved, x, y, 1);
    }
    target.touch(TouchPhase::Ended, s.x2, s.y2, 1);
}

// Two fingers on a horizontal line through the centre, the left one finger 1.
void pinch(const command::Pinch& p, ScriptTarget& target) {
    // Each finger sits half the distance from the centre: centre 100 with 40 apart puts finger 1
    // at 80 and finger 2 at 120.
    const auto place = [&](TouchPhase phase, float apart) {
        target.finger(phase, 1, p.x - apart / 2, p.y);
        target.finger(phase, 2, p.x + apart / 2, p.y);
    };
    place(TouchPhase::Began, p.from);
    // From 40 to 80 in 2 steps, the Moved events are at 60 apart and then exactly 80 apart.
    for (int i = 1; i <= p.steps; ++i) {
        const bool last = i == p.steps;
        const double t = static_cast<double>(i) / p.steps;
        place(TouchPhase::Moved, last ? p.to : static_cast<float>(p.from + (p.to - p.from) * t));
    }
    // With 0 steps no Moved event was sent, so the fingers lift where they began.
    place(TouchPhase::Ended, p.steps > 0 ? p.to : p.from);
}

} // namespace

int reportScriptError(std::ostream& out, const std::string& message, int line) {
    writeLine(out, Json::object({{"error", message}, {"line", line}}));
    return kScriptError;
}

int runCommand(const Command& command, int line, ScriptTarget& target, std::ostream& out) {
    std::string error;
    // Turns a target call's bool into a result; the target may describe its failure in error, and
    // an empty error is reported as "command failed".
    const auto checked = [&](bool ok) {
        if (ok)
            return kGoOn;
        return reportScriptError(out, error.empty() ? "command failed" : error, line);
    };
    return std::visit(
        [&](const auto& c) -> int {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, command::Frames>) {
                target.frames(c.count, c.dt);
            } else if constexpr (std::is_same_v<T, command::Touch>) {
                target.touch(c.phase, c.x, c.y, c.taps);
            } else if constexpr (std::is_same_v<T, command::Tap>) {
                // A tap is a Began and an Ended at the same point, with no Moved between them.
                target.touch(TouchPhase::Began, c.x, c.y, c.taps);
                target.touch(TouchPhase::Ended, c.x, c.y, c.taps);
            } else if constexpr (std::is_same_v<T, command::Swipe>) {
                swipe(c, target);
            } else if constexpr (std::is_same_v<T, command::Pinch>) {
                pinch(c, target);
            } else if constexpr (std::is_same_v<T, command::Button>) {
                return checked(target.button(c.name, error));
            } else if constexpr (std::is_same_v<T, command::Type>) {
                target.type(c.text);
            } else if constexpr (std::is_same_v<T, command::Return>) {
                target.pressReturn();
            } else if constexpr (std::is_same_v<T, command::AlertOk>) {
                return checked(target.alertOk(error));
            } else if constexpr (std::is_same_v<T, command::PanelWaitLoaded>) {
                return checked(target.panelWaitLoaded(c.seconds, error));
            } else if constexpr (std::is_same_v<T, command::App>) {
                target.appEvent(c.event);
            } else if constexpr (std::is_same_v<T, command::Network>) {
                target.network(c.answer);
            } else if constexpr (std::is_same_v<T, command::LocationFix>) {
                target.locationFix(c.lat, c.lon);
            } else if constexpr (std::is_same_v<T, command::LocationError>) {
                target.locationError();
            } else if constexpr (std::is_same_v<T, command::Board>) {
                target.board(c.cell, c.value);
            } else if constexpr (std::is_same_v<T, command::LogClear>) {
                target.clearLog();
            } else if constexpr (std::is_same_v<T, command::RequestsClear>) {
                target.clearRequests();
            } else if constexpr (std::is_same_v<T, command::State>) {
                // Prints the whole current state as one line; the script goes on.
                writeLine(out, target.state());
            } else if constexpr (std::is_same_v<T, command::Expect>) {
                return runExpect(c, line, target, out);
            } else if constexpr (std::is_same_v<T, command::Screenshot>) {
                return checked(target.screenshot(c.file, error));
            } else if constexpr (std::is_same_v<T, command::Window>) {
                target.resizeWindow(c.width, c.height);
            } else if constexpr (std::is_same_v<T, command::Key>) {
                target.key(c.name);
            } else if constexpr (std::is_same_v<T, command::Wheel>) {
                target.wheel(c.steps);
            } else if constexpr (std::is_same_v<T, command::SuggestionsWait>) {
                return checked(target.suggestionsWait(c.seconds, error));
            } else if constexpr (std::is_same_v<T, command::Suggestion>) {
                return checked(target.suggestion(c.row, error));
            }
            // The commands that do not return above always continue.
            return kGoOn;
        },
        command);
}

int runScript(std::istream& in, ScriptTarget& target, std::ostream& out) {
    int status = 0;
    // Start-up may already have ended the app.
    if (target.appEnded(status))
        return status;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::string_view content = text;
        // A byte order mark is stripped only from the first line.
        if (line == 1 && content.starts_with("\xEF\xBB\xBF")) // byte order mark
            content.remove_prefix(3);
        const ParsedLine parsed = parseScriptLine(content);
        if (parsed.kind == ParsedLine::Kind::Blank)
            continue;
        if (parsed.kind == ParsedLine::Kind::Error)
            return reportScriptError(out, parsed.error, line);
        const int result = runCommand(parsed.command, line, target, out);
        if (result != kGoOn)
            return result;
        // Checked after each command, since any of them may end the app; its status then becomes
        // the script's result.
        if (target.appEnded(status))
            return status;
    }
    // getline stops both at the end of input and on failure; only bad() tells a read error from a
    // normal end.
    if (in.bad())
        return reportScriptError(out, "cannot read the script", 0);
    return kScriptCompleted;
}

int runScriptFile(const std::string& path, ScriptTarget& target, std::ostream& out) {
    // "-" reads the script from standard input.
    if (path == "-")
        return runScript(std::cin, target, out);
    std::ifstream file(path);
    if (!file)
        return reportScriptError(out, "cannot open script '" + path + "'", 0);
    return runScript(file, target, out);
}

} // namespace terrabo::automation
