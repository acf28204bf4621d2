/*
 * Unit tests for runScript and runScriptFile, which read a script line by line, parse each line
 * and drive a ScriptTarget. The status is 0 when the script reaches its end, 1 on a failed expect
 * and 2 on a script or target error. When the target reports that the app ended, the status is the
 * app's own. FakeTarget records each call as text and keeps a small JSON state that the runner
 * reads for state and expect. The tests therefore check both the order of calls and the exact
 * output, which holds only state dumps and a single JSON report line when the script stops.
 */
#include "automation/core/ScriptRunner.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace terrabo::automation {
namespace {

// Records every call as a line of text and answers from a small state.
class FakeTarget : public ScriptTarget {
  public:
    // One entry per target call, with numbers printed through dumpJson. Tests compare the whole
    // list, so order and count both matter.
    std::vector<std::string> calls;
    // frames adds to frame and clearLog empties log, while the other fields never change.
    Json stateValue = Json::object({{"frame", 0},
                                    {"world", Json::object({{"xFactor", Json(0.5f)}})},
                                    {"alerts", Json::array()},
                                    {"log", Json::array({"started"})}});
    bool alertShown = false;
    bool failScreenshot = false;
    int endAfterBackground = -1; // status the app ends with on "app background"
    // Makes appEnded report status 3 before any command has run.
    bool endedAtStart = false;

    // Adds count to frame so that a later 'expect frame N' sees the total number of frames run. dt
    // prints as a double, so the default step appears as 0.016666666666666666.
    void frames(int count, double dt) override {
        calls.push_back("frames " + std::to_string(count) + " " + dumpJson(Json(dt)));
        stateValue["frame"] = stateValue["frame"].get<double>() + count;
    }
    void touch(TouchPhase phase, float x, float y, int taps) override {
        calls.push_back(std::string("touch ") + touchPhaseName(phase) + " " + dumpJson(Json(x)) +
                        " " + dumpJson(Json(y)) + " " + std::to_string(taps));
    }
    void finger(TouchPhase phase, int id, float x, float y) override {
        calls.push_back(std::string("finger ") + std::to_string(id) + " " + touchPhaseName(phase) +
                        " " + dumpJson(Json(x)) + " " + dumpJson(Json(y)));
    }
    // Only "done" fails, with a target message that the runner must report as the error.
    bool button(const std::string& name, std::string& error) override {
        calls.push_back("button " + name);
        if (name == "done") {
            error = "no web panel";
            return false;
        }
        return true;
    }
    void type(const std::string& text) override { calls.push_back("type [" + text + "]"); }
    void pressReturn() override { calls.push_back("return"); }
    // Fails with a message unless the test set alertShown.
    bool alertOk(std::string& error) override {
        calls.push_back("alert ok");
        if (!alertShown)
            error = "no alert on screen";
        return alertShown;
    }
    // Fails without setting the error, so the runner has to supply its own message, "command
    // failed".
    bool panelWaitLoaded(double seconds, std::string&) override {
        calls.push_back("panel " + dumpJson(Json(seconds)));
        return false; // leaves the message to the runner
    }
    // On background, when endAfterBackground is 0 or more, marks the app as ended so that the next
    // appEnded call reports that status.
    void appEvent(AppEvent event) override {
        calls.push_back(std::string("app ") + appEventName(event));
        if (event == AppEvent::Background && endAfterBackground >= 0)
            ended = true;
    }
    void network(NetworkAnswer answer) override {
        calls.push_back("network " + std::to_string(answer.flags));
    }
    void locationFix(double lat, double lon) override {
        calls.push_back("fix " + dumpJson(Json(lat)) + " " + dumpJson(Json(lon)));
    }
    void locationError() override { calls.push_back("location error"); }
    void board(BoardCell cell, double value) override {
        calls.push_back(std::string("board ") + boardCellName(cell) + " " + dumpJson(Json(value)));
    }
    void clearLog() override {
        calls.push_back("log clear");
        stateValue["log"] = Json::array();
    }
    void clearRequests() override { calls.push_back("requests clear"); }
    Json state() override { return stateValue; }
    bool screenshot(const std::string& file, std::string& error) override {
        calls.push_back("screenshot " + file);
        if (failScreenshot)
            error = "cannot write " + file;
        return !failScreenshot;
    }
    void resizeWindow(int width, int height) override {
        calls.push_back("window " + std::to_string(width) + " " + std::to_string(height));
    }
    void key(const std::string& name) override { calls.push_back("key " + name); }
    void wheel(int steps) override { calls.push_back("wheel " + std::to_string(steps)); }
    // A wait of zero fails with a message, and any other wait succeeds.
    bool suggestionsWait(double seconds, std::string& error) override {
        calls.push_back("suggestions wait " + dumpJson(Json(seconds)));
        if (seconds == 0)
            error = "no suggestions for the text";
        return seconds != 0;
    }
    // Rows up to 5 succeed, and higher rows fail with a message naming the row.
    bool suggestion(int row, std::string& error) override {
        calls.push_back("suggestion " + std::to_string(row));
        if (row > 5)
            error = "no suggestion " + std::to_string(row);
        return row <= 5;
    }
    // endedAtStart takes precedence and reports 3. Otherwise an end set off by background reports
    // endAfterBackground.
    bool appEnded(int& status) override {
        if (endedAtStart || ended) {
            status = endedAtStart ? 3 : endAfterBackground;
            return true;
        }
        return false;
    }

  private:
    bool ended = false;
};

struct Outcome {
    int status;
    std::string out;
};

// Runs a script held in a string and captures everything the runner writes.
Outcome run(FakeTarget& target, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    const int status = runScript(in, target, out);
    return {status, out.str()};
}

// Comment and blank lines are skipped, and passing expects print nothing. Only state writes
// output, and the dump is taken before log clear. A path that is missing from the state compares
// as null.
TEST(ScriptRunner, RunsToTheEndAndPrintsOnlyState) {
    FakeTarget target;
    const Outcome r = run(target, "# a comment\n"
                                  "\n"
                                  "frames 2\n"
                                  "state\n"
                                  "expect frame 2\n"
                                  "expect world.xFactor 0.5\n"
                                  "expect log contains \"started\"\n"
                                  "expect log length 1\n"
                                  "log clear\n"
                                  "expect log length 0\n"
                                  "expect nothing.here null");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"frame\": 2, \"world\": {\"xFactor\": 0.5}, \"alerts\": [], "
                     "\"log\": [\"started\"]}\n");
}

// Every command reaches the target in script order. 'network cellular' arrives as mask 3, and
// 'suggestions wait' with no time passes the default of 5.
TEST(ScriptRunner, DeliversCommandsToTheTarget) {
    FakeTarget target;
    target.alertShown = true;
    const Outcome r = run(target, "frames 1 0.25\n"
                                  "type New York\n"
                                  "return\n"
                                  "button zoomIn\n"
                                  "alert ok\n"
                                  "app resign\n"
                                  "network cellular\n"
                                  "location fix 48.5 -2.25\n"
                                  "location error\n"
                                  "board targetLon 120.5\n"
                                  "requests clear\n"
                                  "screenshot shot.png\n"
                                  "window 640 960\n"
                                  "key plus\n"
                                  "wheel -2\n"
                                  "suggestions wait\n"
                                  "suggestion 2\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{
                  "frames 1 0.25", "type [New York]", "return", "button zoomIn", "alert ok",
                  "app resign", "network 3", "fix 48.5 -2.25", "location error",
                  "board targetLon 120.5", "requests clear", "screenshot shot.png",
                  "window 640 960", "key plus", "wheel -2", "suggestions wait 5", "suggestion 2"}));
}

// A tap becomes began and ended at one point with its tap count. A swipe of N steps sends began at
// the start and then N moves, the k-th lying k/N of the way to the end point. For example, from
// (60,240) to (200,100) in 4 steps the first move is at (95,205). ended follows at the end point.
// With 0 steps there are no moves, only began and ended.
TEST(ScriptRunner, ComposesTapsAndSwipesFromTouches) {
    FakeTarget target;
    run(target, "tap 100 200 2\nswipe 60 240 200 100 4\nswipe 0 0 10 10 0\n");
    EXPECT_EQ(target.calls, (std::vector<std::string>{
                                "touch began 100 200 2",
                                "touch ended 100 200 2",
                                "touch began 60 240 1",
                                "touch moved 95 205 1",
                                "touch moved 130 170 1",
                                "touch moved 165 135 1",
                                "touch moved 200 100 1",
                                "touch ended 200 100 1",
                                "touch began 0 0 1",
                                "touch ended 10 10 1",
                            }));
}

// Fingers 1 and 2 start FROM/2 to either side of the centre on its horizontal line, and each moves
// out by (TO-FROM)/(2N) per step. From 100 to 200 over 2 steps around x 160, finger 1 goes 110,
// 85, 60 and finger 2 goes 210, 235, 260. Each step moves finger 1 and then finger 2.
TEST(ScriptRunner, PinchMovesTwoFingersApartOnAHorizontalLine) {
    FakeTarget target;
    run(target, "pinch 160 240 100 200 2\npinch 50 60 30 10 0\n");
    EXPECT_EQ(target.calls, (std::vector<std::string>{
                                "finger 1 began 110 240",
                                "finger 2 began 210 240",
                                "finger 1 moved 85 240",
                                "finger 2 moved 235 240",
                                "finger 1 moved 60 240",
                                "finger 2 moved 260 240",
                                "finger 1 ended 60 240",
                                "finger 2 ended 260 240",
                                // No moves: the fingers lift where they landed.
                                "finger 1 began 35 60",
                                "finger 2 began 65 60",
                                "finger 1 ended 35 60",
                                "finger 2 ended 65 60",
                            }));
}

// Seven steps give began, seven moves and ended, nine calls in all. The last move and the end must
// both equal the float end point exactly, 100.300003, with no rounding drift.
TEST(ScriptRunner, SwipeEndsExactlyOnItsEndPoint) {
    FakeTarget target;
    run(target, "swipe 0.1 0.2 100.3 33.7 7\n");
    ASSERT_EQ(target.calls.size(), 9u);
    EXPECT_EQ(target.calls[7], "touch moved 100.300003 33.7000008 1");
    EXPECT_EQ(target.calls[8], "touch ended 100.300003 33.7000008 1");
}

// A failed expect prints one report with the line number, path, expected value and actual value,
// then returns 1. 0.5002 against 0.5 is outside the tolerance, and length on a number reports
// actual null. Nothing after the failure runs, not even state.
TEST(ScriptRunner, FailedExpectStopsWithStatusOne) {
    struct Case {
        const char* expect;
        const char* report;
    };
    const Case cases[] = {
        {"expect world.xFactor 0.5002",
         R"({"failed": 2, "path": "world.xFactor", "expected": 0.5002, "actual": 0.5})"},
        {"expect label {\"text\": \"Paris\"}",
         R"({"failed": 2, "path": "label", "expected": {"text": "Paris"}, "actual": null})"},
        {"expect log contains \"zoom\"",
         R"({"failed": 2, "path": "log", "expected": "zoom", "actual": ["started"]})"},
        {"expect log length 2", R"({"failed": 2, "path": "log", "expected": 2, "actual": 1})"},
        {"expect frame length 1",
         R"({"failed": 2, "path": "frame", "expected": 1, "actual": null})"},
    };
    for (const Case& c : cases) {
        FakeTarget target;
        const Outcome r = run(target, std::string("frames 1\n") + c.expect + "\nframes 5\nstate\n");
        EXPECT_EQ(r.status, 1) << c.expect;
        EXPECT_EQ(r.out, std::string(c.report) + "\n");
        EXPECT_EQ(target.calls, (std::vector<std::string>{"frames 1 0.016666666666666666"}))
            << "nothing runs after a failed expect";
    }
}

// Parse errors and target failures both return 2 and report the message with the line number
// counted from 1, including comment and blank lines. A CRLF line ending does not leak into the
// message. callsBefore counts the target calls made before the stop, including the failing call
// itself.
TEST(ScriptRunner, ScriptErrorStopsWithStatusTwoAndTheLine) {
    struct Case {
        const char* script;
        const char* report;
        std::size_t callsBefore;
    };
    const Case cases[] = {
        {"frames 1\n# note\n\nfly to the moon\nframes 1\n",
         R"({"error": "unknown command 'fly'", "line": 4})", 1},
        {"frames 1\r\nframes x\r\n",
         R"({"error": "frames: bad frame count 'x', expected a whole number >= 0; usage: frames N [DT]", "line": 2})",
         1},
        {"alert ok\nframes 1\n", R"({"error": "no alert on screen", "line": 1})", 1},
        {"button done\n", R"({"error": "no web panel", "line": 1})", 1},
        {"frames 1\npanel wait-loaded 0\n", R"({"error": "command failed", "line": 2})", 2},
        {"suggestions wait 0\n", R"({"error": "no suggestions for the text", "line": 1})", 1},
        {"suggestion 6\nframes 1\n", R"({"error": "no suggestion 6", "line": 1})", 1},
    };
    for (const Case& c : cases) {
        FakeTarget target;
        const Outcome r = run(target, c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_EQ(r.out, std::string(c.report) + "\n");
        EXPECT_EQ(target.calls.size(), c.callsBefore) << c.script;
    }
}

// The failed screenshot stops the script, so the state line after it prints nothing.
TEST(ScriptRunner, TargetFailureInScreenshotIsAScriptError) {
    FakeTarget target;
    target.failScreenshot = true;
    const Outcome r = run(target, "screenshot /nowhere/x.png\nstate\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "{\"error\": \"cannot write /nowhere/x.png\", \"line\": 1}\n");
}

// Once the target reports that the app ended, the runner stops with that status, even 0, and runs
// nothing more, not even a failing expect. An app that has already ended at the start receives no
// calls at all.
TEST(ScriptRunner, AppEndingItselfEndsTheScriptWithItsStatus) {
    FakeTarget target;
    target.endAfterBackground = 0;
    Outcome r = run(target, "frames 1\napp background\nexpect frame 99\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(target.calls.back(), "app background");

    FakeTarget failing;
    failing.endAfterBackground = 7;
    EXPECT_EQ(run(failing, "app background\nframes 1\n").status, 7);

    FakeTarget deadOnArrival;
    deadOnArrival.endedAtStart = true;
    r = run(deadOnArrival, "frames 1\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(deadOnArrival.calls.empty());
}

// A leading byte order mark is skipped, and a final line with no newline still runs.
TEST(ScriptRunner, AcceptsAByteOrderMarkAndAMissingFinalNewline) {
    FakeTarget target;
    EXPECT_EQ(run(target, "\xEF\xBB\xBF"
                          "frames 1\nexpect frame 1")
                  .status,
              0);
}

TEST(ScriptRunner, ReadsScriptFiles) {
    FakeTarget target;
    std::ostringstream out;
    EXPECT_EQ(runScriptFile("/nonexistent/dir/x.script", target, out), 2);
    EXPECT_EQ(out.str(), "{\"error\": \"cannot open script '/nonexistent/dir/x.script'\", "
                         "\"line\": 0}\n");

    const std::string path = ::testing::TempDir() + "runner_test.script";
    // The temporary ofstream is destroyed at the end of this statement, which flushes and closes
    // the file before runScriptFile reads it.
    std::ofstream(path) << "frames 3\nexpect frame 3\n";
    std::ostringstream quiet;
    EXPECT_EQ(runScriptFile(path, target, quiet), 0);
    EXPECT_EQ(quiet.str(), "");
    // Deletes the temporary script after the run.
    std::remove(path.c_str());
}

} // namespace
} // namespace terrabo::automation
