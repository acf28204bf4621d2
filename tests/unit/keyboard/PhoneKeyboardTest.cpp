// The search field asks the phone shell's keyboard to show when editing
// starts and to hide when it ends; without the service it asks nobody.
#include "../ui/QtApp.h"
#include "backends/qt/widgets/AppWindow.h"
#include "backends/qt/widgets/PointScale.h"
#include "backends/qt/widgets/QtTextField.h"
#include "backends/qt/widgets/QtViews.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terrabo {
namespace {

// sm.puri.OSK0 on the session bus for the length of one test.
class StandInKeyboard {
  public:
    StandInKeyboard() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TERRABO_STANDIN_KEYBOARD), {});
        ready_ = process_.waitForReadyRead(10000) && process_.readLine().trimmed() == "ready";
    }
    ~StandInKeyboard() {
        process_.kill();
        process_.waitForFinished();
    }
    bool ready() const { return ready_; }
    // Every request seen so far, in order; waits a little for late ones.
    std::vector<std::string> requests() {
        const QDeadlineTimer settle(500);
        while (!settle.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process_.waitForReadyRead(20);
        }
        while (process_.canReadLine())
            seen_.push_back(process_.readLine().trimmed().toStdString());
        return seen_;
    }

  private:
    QProcess process_;
    bool ready_ = false;
    std::vector<std::string> seen_;
};

struct Ends final : TextFieldDelegate {
    int ended = 0;
    bool textFieldShouldReturn(TextField&) override { return true; }
    void textFieldDidEndEditing(TextField&) override { ++ended; }
};

class PhoneKeyboard : public ::testing::Test {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus of the test's own (run it under dbus-run-session)";
        field.setDelegate(&ends);
        addChildWidget(&screen, field.widget());
        screen.show();
    }
    void escape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(field.widget(), &press);
    }

    QApplication& app = test::qtApp();
    QWidget screen;
    QtTextField field{{110, 16, 170, 40}};
    Ends ends;
};

TEST_F(PhoneKeyboard, OneShowWhileEditingAndOneHideWhenItEnds) {
    StandInKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    const struct {
        const char* how;
        std::function<void(PhoneKeyboard&)> end;
    } cases[] = {
        {"resigned", [](PhoneKeyboard& t) { t.field.resignFirstResponder(); }},
        {"Esc", [](PhoneKeyboard& t) { t.escape(); }},
        {"return, then resigned",
         [](PhoneKeyboard& t) {
             t.field.pressReturn();
             t.field.endEditing(true);
         }},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        field.becomeFirstResponder();
        field.setText("Paris");
        field.becomeFirstResponder(); // already editing: no second show
        expected.push_back("show");
        EXPECT_EQ(keyboard.requests(), expected);
        c.end(*this);
        c.end(*this); // already ended: no second hide
        expected.push_back("hide");
        EXPECT_EQ(keyboard.requests(), expected);
        EXPECT_FALSE(field.isFirstResponder());
    }
    EXPECT_EQ(ends.ended, 3);
}

TEST_F(PhoneKeyboard, NoServiceNoCallAndTheFieldWorks) {
    std::vector<std::string> warnings;
    static std::vector<std::string>* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                sink->push_back(m.toStdString());
        });
    field.becomeFirstResponder();
    EXPECT_TRUE(field.isFirstResponder());
    field.resignFirstResponder();
    app.processEvents();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(field.isFirstResponder());
    EXPECT_EQ(ends.ended, 1);
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // A keyboard that comes later is asked from then on.
    StandInKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    field.becomeFirstResponder();
    field.resignFirstResponder();
    EXPECT_EQ(keyboard.requests(), (std::vector<std::string>{"show", "hide"}));
}

// The shell shortens the window while its keyboard is up (phoc: 360 x 720 to
// 360 x 510): the screen keeps the window's width and lays out for the height
// above the keyboard; once the keyboard hid, the same shape gets bars again.
TEST(KeyboardRoom, WindowShortenedForTheKeyboardKeepsItsWidth) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus of the test's own (run it under dbus-run-session)";
    QApplication& app = test::qtApp();
    StandInKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    AppWindow window(QSize(320, 480));
    window.setScreenFollowsShape(true);
    QtTextField field({110, 16, 170, 40});
    addChildWidget(window.screen(), field.widget());
    window.show();
    const auto resize = [&](int w, int h) {
        window.resize(w, h);
        app.processEvents();
    };
    resize(360, 720);
    EXPECT_EQ(window.screenPoints(), QSize(320, 640));

    field.becomeFirstResponder();
    resize(360, 510);
    EXPECT_EQ(window.screenPoints(), QSize(320, 453));
    EXPECT_EQ(window.screen()->geometry(), QRect(0, 0, 360, 510)) << "no bars while typing";

    field.resignFirstResponder();
    resize(360, 720);
    EXPECT_EQ(window.screenPoints(), QSize(320, 640));
    EXPECT_EQ(window.screen()->geometry(), QRect(0, 0, 360, 720));
    resize(360, 510);
    EXPECT_EQ(window.screenPoints(), QSize(320, 480)) << "no keyboard: the shortest screen";
    EXPECT_EQ(window.screen()->geometry().width(), 340);
    EXPECT_EQ(keyboard.requests(), (std::vector<std::string>{"show", "hide"}));
    setPointScale(1.0);
}

} // namespace
} // namespace terrabo
