/*
 * Tests how AppWindow fits a point screen into its window, the scale other widgets then read
 * through pointScale, and how it turns keys, wheel turns and focus changes into requests or field
 * edits. The ScaledWindow fixture shows a window with a 320 by 480 point screen and records each
 * WindowRequest in order. Tests resize the window and call processEvents so the resize is handled
 * before they read the scale or the geometry. The point scale set by a resize outlives the window,
 * so TearDown sets it back to 1.0.
 */
#include "backends/qt/widgets/AppWindow.h"
#include "../ui/QtApp.h"
#include "backends/qt/view/GlView.h"
#include "backends/qt/widgets/PointScale.h"
#include "backends/qt/widgets/QtTextField.h"
#include "backends/qt/widgets/QtViews.h"
#include "platform/TextField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace terrabo {
namespace {

class ScaledWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setRequestHandler([this](WindowRequest r) { requests.push_back(r); });
        // A hidden window gets its resize events only once shown.
        window.show();
    }
    void TearDown() override { setPointScale(1.0); }

    // Declared before window, and members are built in declaration order, so the application
    // exists before the AppWindow is constructed.
    QApplication& app = test::qtApp();
    AppWindow window{QSize(320, 480)};
    std::vector<WindowRequest> requests;
};

TEST_F(ScaledWindow, ScreenFitsUniformlyAndCentred) {
    // The scale is the smaller of width / 320 and height / 480. For example, 1000 by 600 gives
    // min(3.125, 1.25) = 1.25, a 400 by 600 screen placed at x (1000 - 400) / 2 = 300.
    const struct {
        QSize window;
        double scale;
        QRect screen;
    } cases[] = {
        {{320, 480}, 1.0, {0, 0, 320, 480}},
        {{640, 960}, 2.0, {0, 0, 640, 960}},
        {{1000, 600}, 1.25, {300, 0, 400, 600}}, // bars left and right
        {{400, 1000}, 1.25, {0, 200, 400, 600}}, // bars above and below
    };
    for (const auto& c : cases) {
        window.resize(c.window);
        app.processEvents();
        EXPECT_DOUBLE_EQ(pointScale(), c.scale) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(window.screen()->geometry(), c.screen)
            << c.window.width() << "x" << c.window.height();
    }
}

TEST_F(ScaledWindow, ScreenFollowsThePortraitShapeOnlyWhenAskedTo) {
    std::vector<QSize> told;
    window.setScreenHandler([&told](QSize points) { told.push_back(points); });
    window.resize(360, 720);
    app.processEvents();
    EXPECT_EQ(window.screenPoints(), QSize(320, 480)) << "a fixed screen keeps its size";
    EXPECT_TRUE(told.empty());

    // Once this is on, the screen keeps 320 points of width and takes its height from the window's
    // shape: 360 by 720 is scale 1.125, and 720 / 1.125 = 640. A window wider than 2:3 keeps 320
    // by 480 with bars, so 720 by 360 fits at scale 0.75 as 240 by 360, centred at x 240.
    window.setScreenFollowsShape(true);
    const struct {
        QSize window;
        QSize screen;
        QRect placed;
    } cases[] = {
        {{360, 720}, {320, 640}, {0, 0, 360, 720}}, // PinePhone, Librem 5
        {{360, 780}, {320, 693}, {0, 0, 360, 780}}, // 1080 x 2340 at scale 3
        {{320, 568}, {320, 568}, {0, 0, 320, 568}},
        {{640, 960}, {320, 480}, {0, 0, 640, 960}},    // 2:3 exactly
        {{1000, 600}, {320, 480}, {300, 0, 400, 600}}, // wider: bars at the sides
        {{720, 360}, {320, 480}, {240, 0, 240, 360}},  // turned on its side
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        told.clear();
        const QSize before = window.screenPoints();
        window.resize(c.window);
        app.processEvents();
        EXPECT_EQ(window.screenPoints(), c.screen);
        EXPECT_EQ(window.screen()->geometry(), c.placed);
        // The handler hears only a change of size. After the 320 by 568 case, the 640 by 960 case
        // announces 320 by 480, and the 1000 by 600 case after it, with the same screen, announces
        // nothing.
        if (before != c.screen)
            EXPECT_EQ(told, std::vector<QSize>{c.screen});
        else
            EXPECT_TRUE(told.empty()) << "the same screen is not announced again";
    }
}

// The phone shell makes the window shorter while its keyboard is up: the
// screen keeps the whole width then, and only then.
TEST(PortraitScreen, KeyboardUpKeepsTheWidthDownToAShortScreen) {
    // With the keyboard up, the expected heights are the window height divided by width / 320: 510
    // / 1.125 = 453.3, kept as 453. 200 / 1.125 and 600 / 3.125 both fall below 240, so 240 is
    // used.
    const struct {
        QSize window;
        bool keyboardUp;
        QSize screen;
    } cases[] = {
        {{360, 510}, true, {320, 453}},  // 720-point phone with squeekboard up
        {{360, 510}, false, {320, 480}}, // the same shape without: bars
        {{360, 720}, true, {320, 640}},  // the keyboard changes no tall window
        {{360, 200}, true, {320, 240}},  // never shorter than this
        {{1000, 600}, true, {320, 240}}, // a wide desktop window: bars still
        {{1000, 600}, false, {320, 480}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppWindow::portraitScreen(c.window, c.keyboardUp), c.screen)
            << c.window.width() << "x" << c.window.height() << (c.keyboardUp ? " keyboard up" : "");
}

TEST_F(ScaledWindow, ViewsKeepTheirFramesInPoints) {
    QtPlainView view(new QWidget);
    view.setFrame({110, 16, 170, 40});
    addChildWidget(window.screen(), view.widget());
    window.resize(640, 960);
    app.processEvents();
    // At scale 2 the point frame doubles into widget pixels, and frame() reads back the same
    // points, so the round trip does not drift.
    EXPECT_EQ(view.widget()->geometry(), QRect(220, 32, 340, 80));
    const Rect frame = view.frame();
    EXPECT_EQ(std::vector<float>({frame.x, frame.y, frame.width, frame.height}),
              std::vector<float>({110, 16, 170, 40}));
}

TEST_F(ScaledWindow, MouseTouchesArriveInPoints) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a GL view needs a display (run as gl.widget_touches)";
    auto* view = new GlView(window.screen());
    setPointFrame(view->widget(), QRectF(0, 0, 320, 480));
    window.resize(640, 960);
    app.processEvents();
    std::vector<Vec2> points;
    view->setTouchHandler([&](TouchPhaseQt, Vec2 at, int, int) { points.push_back(at); });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 300),
                      view->mapToGlobal(QPointF(200, 300)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // At scale 2, the press at widget pixel (200, 300) must reach the touch handler as point (100,
    // 150).
    QApplication::sendEvent(view, &press);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_FLOAT_EQ(points[0].x, 100);
    EXPECT_FLOAT_EQ(points[0].y, 150);
}

TEST_F(ScaledWindow, KeysAndWheelBecomeRequests) {
    const auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&window, &event);
    };
    // Shift+plus, an unshifted equals, minus and keypad plus each zoom, and Ctrl+Q quits.
    press(Qt::Key_Plus, Qt::ShiftModifier, "+");
    press(Qt::Key_Equal, Qt::NoModifier, "=");
    press(Qt::Key_Minus, Qt::NoModifier, "-");
    press(Qt::Key_Plus, Qt::KeypadModifier, "+");
    press(Qt::Key_Q, Qt::ControlModifier, "\x11");
    press(Qt::Key_Q, Qt::NoModifier, "q");         // nothing
    press(Qt::Key_Minus, Qt::ControlModifier, ""); // nothing
    using R = WindowRequest;
    EXPECT_EQ(requests, (std::vector<R>{R::ZoomIn, R::ZoomIn, R::ZoomOut, R::ZoomIn, R::Quit}));

    requests.clear();
    // A touchpad's small angles add up to one notch; a notch toward the user zooms out.
    for (int angle : {40, 40, 40, -120, 240}) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &wheel);
    }
    // 40 + 40 + 40 reaches 120 on the third event for one ZoomIn, -120 gives one ZoomOut, and 240
    // gives two ZoomIn, so a larger angle counts as several notches.
    EXPECT_EQ(requests, (std::vector<R>{R::ZoomIn, R::ZoomOut, R::ZoomIn, R::ZoomIn}));
}

// The web page is a top-level widget of its own whose widgets keep every key
// they are given: Ctrl+Q must still quit, and other keys stay with them.
TEST_F(ScaledWindow, CtrlQQuitsFromAnyWidgetOfTheAppOthersKeysStayThere) {
    QWidget page;
    auto* field = new QLineEdit(&page);
    const auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(field, &event);
        return event.isAccepted();
    };
    // Ctrl+Q and Ctrl+Shift+Q are both accepted and each adds a Quit. Ctrl+W adds nothing, and the
    // plain q is typed into the field.
    EXPECT_TRUE(press(Qt::Key_Q, Qt::ControlModifier, "\x11"));
    EXPECT_TRUE(press(Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, "\x11"));
    press(Qt::Key_Q, Qt::NoModifier, "q");
    press(Qt::Key_W, Qt::ControlModifier, "\x17");
    using R = WindowRequest;
    EXPECT_EQ(requests, (std::vector<R>{R::Quit, R::Quit}));
    EXPECT_EQ(field->text(), "q") << "only the plain q is typed";
}

// Accepts Return and records the field's text each time editing ends, so a test can count how
// often an edit ends and with what text.
class EndRecorder final : public TextFieldDelegate {
  public:
    bool textFieldShouldReturn(TextField&) override { return true; }
    void textFieldDidEndEditing(TextField& field) override { ended.push_back(field.text()); }
    std::vector<std::string> ended;
};

TEST_F(ScaledWindow, EscapeEmptiesTheFieldAndEndsTheEditOnce) {
    QtTextField field({110, 16, 170, 40});
    EndRecorder delegate;
    field.setDelegate(&delegate);
    addChildWidget(window.screen(), field.widget());
    field.becomeFirstResponder();
    field.setText("Pari");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(field.widget(), &escape);
    // Sent twice: the first Escape clears the field and ends the edit, and the second must not end
    // it again, so exactly one empty string is recorded.
    QApplication::sendEvent(field.widget(), &escape);
    EXPECT_EQ(delegate.ended, std::vector<std::string>{""});
    EXPECT_FALSE(field.isFirstResponder());
    EXPECT_TRUE(requests.empty()) << "Esc in the field is the field's";
}

} // namespace
} // namespace terrabo

namespace terrabo {
namespace {

TEST_F(ScaledWindow, OnlyAnotherWidgetTakingTheFocusEndsTheEdit) {
    // A child of the screen, so the window deletes it; it is the widget that takes the focus in
    // the second pass.
    auto* other = new QLineEdit(window.screen());
    window.activateWindow();
    for (const bool toAnotherWidget : {false, true}) {
        // A new field and delegate on each pass, so nothing carries over from the first pass.
        QtTextField field({110, 16, 170, 40});
        EndRecorder delegate;
        field.setDelegate(&delegate);
        addChildWidget(window.screen(), field.widget());
        field.becomeFirstResponder();
        for (const char* letter : {"P", "a", "r", "i"}) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(letter));
            QApplication::sendEvent(field.widget(), &key);
        }
        ASSERT_EQ(field.text(), "Pari");
        // Another window taking the keyboard for a while leaves the field its window's focus.
        if (toAnotherWidget)
            other->setFocus(Qt::MouseFocusReason);
        // Focus lost with ActiveWindowFocusReason, while the field is still its window's focus
        // widget, keeps the edit going. After another widget took the focus for a mouse reason,
        // the edit ends with the typed text.
        QFocusEvent out(QEvent::FocusOut,
                        toAnotherWidget ? Qt::MouseFocusReason : Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(field.widget(), &out);
        EXPECT_EQ(delegate.ended,
                  toAnotherWidget ? std::vector<std::string>{"Pari"} : std::vector<std::string>{})
            << (toAnotherWidget ? "focus to another widget" : "another window active");
        EXPECT_EQ(field.isFirstResponder(), !toAnotherWidget);
    }
}

} // namespace
} // namespace terrabo
