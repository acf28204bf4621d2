// Qt's touch events over the GL view become the engine's touches: fingers by
// id, taps counted for lone fingers only, lost fingers cancelled.
#include "backends/qt/view/ViewInput.h"
#include "../ui/QtApp.h"
#include "backends/qt/widgets/PointScale.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QStyleHints>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace terrabo {
namespace {

const char* phaseName(TouchPhaseQt phase) {
    switch (phase) {
    case TouchPhaseQt::Began:
        return "began";
    case TouchPhaseQt::Moved:
        return "moved";
    case TouchPhaseQt::Ended:
        return "ended";
    case TouchPhaseQt::Cancelled:
        return "cancelled";
    }
    return "?";
}

// A touch screen whose events carry only global positions, as any sender may;
// the view sits at (1000, 0) on the screen, at 2 pixels a point.
class TouchScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        setPointScale(2.0);
        // However slow the machine, the taps here are quick ones.
        interval_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(600'000);
    }
    void TearDown() override {
        setPointScale(1.0);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval_);
    }

    // Fingers given as id -> view pixels; those not named stay where they are.
    void send(QEvent::Type type, std::map<int, std::pair<QEventPoint::State, QPointF>> changed) {
        QList<QEventPoint> points;
        for (const auto& [id, what] : changed) {
            points.append(QEventPoint(id, what.first, {}, what.second + QPointF(1000, 0)));
            if (what.first == QEventPoint::Released)
                down_.erase(id);
            else
                down_[id] = what.second;
        }
        for (const auto& [id, at] : down_)
            if (!changed.count(id))
                points.append(QEventPoint(id, QEventPoint::Stationary, {}, at + QPointF(1000, 0)));
        QTouchEvent event(type, &device_, Qt::NoModifier, points);
        input.touchEvent(event);
    }

    QApplication& app = test::qtApp();
    QPointingDevice device_{QStringLiteral("test touch screen"),
                            7,
                            QInputDevice::DeviceType::TouchScreen,
                            QPointingDevice::PointerType::Finger,
                            QInputDevice::Capability::Position,
                            10,
                            0};
    int interval_ = 0;
    std::map<int, QPointF> down_;
    std::vector<std::string> seen;
    ViewInput input{[this](TouchPhaseQt phase, Vec2 at, int taps, int id) {
                        seen.push_back(std::to_string(id) + " " + phaseName(phase) + " " +
                                       std::to_string(static_cast<int>(at.x)) + "," +
                                       std::to_string(static_cast<int>(at.y)) + " x" +
                                       std::to_string(taps));
                    },
                    [](QPointF global) { return global - QPointF(1000, 0); }};
};

using S = QEventPoint::State;

TEST_F(TouchScreen, FingersKeepTheirIdsAndOnlyALoneFingerCountsTaps) {
    // A tap, then a pinch whose first finger lands on the tap: a double tap.
    send(QEvent::TouchBegin, {{5, {S::Pressed, {200, 400}}}});
    send(QEvent::TouchEnd, {{5, {S::Released, {200, 400}}}});
    send(QEvent::TouchBegin, {{6, {S::Pressed, {200, 400}}}});
    send(QEvent::TouchUpdate, {{7, {S::Pressed, {400, 400}}}});
    send(QEvent::TouchUpdate, {{6, {S::Updated, {180, 400}}}, {7, {S::Updated, {420, 400}}}});
    send(QEvent::TouchUpdate, {{6, {S::Released, {180, 400}}}});
    send(QEvent::TouchEnd, {{7, {S::Released, {420, 400}}}});
    // Right after the pinch, on the same place: a tap of its own.
    send(QEvent::TouchBegin, {{8, {S::Pressed, {200, 400}}}});
    send(QEvent::TouchEnd, {{8, {S::Released, {200, 400}}}});
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "5 began 100,200 x1",
                        "5 ended 100,200 x1",
                        "6 began 100,200 x2",
                        "7 began 200,200 x1",
                        "6 moved 90,200 x2",
                        "7 moved 210,200 x1",
                        "6 ended 90,200 x2",
                        "7 ended 210,200 x1",
                        "8 began 100,200 x1",
                        "8 ended 100,200 x1",
                    }));
}

TEST_F(TouchScreen, FingersWhoseEndWasLostAreCancelled) {
    struct Case {
        const char* what;
        QEvent::Type type;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Qt's cancel may name no points at all.
        {"a cancel", QEvent::TouchCancel, {"1 cancelled 10,10 x1", "2 cancelled 20,10 x1"}},
        {"a new sequence",
         QEvent::TouchBegin,
         {"1 cancelled 10,10 x1", "2 cancelled 20,10 x1", "3 began 50,50 x1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        send(QEvent::TouchBegin, {{1, {S::Pressed, {20, 20}}}});
        send(QEvent::TouchUpdate, {{2, {S::Pressed, {40, 20}}}});
        seen.clear();
        down_.clear();
        if (c.type == QEvent::TouchCancel) {
            QTouchEvent cancel(QEvent::TouchCancel, &device_);
            input.touchEvent(cancel);
        } else {
            send(QEvent::TouchBegin, {{3, {S::Pressed, {100, 100}}}});
            send(QEvent::TouchEnd, {{3, {S::Released, {100, 100}}}});
            seen.pop_back();
        }
        EXPECT_EQ(seen, c.expected);
        // Nothing of them is left: their later moves and ends are dropped.
        seen.clear();
        send(QEvent::TouchUpdate, {{1, {S::Released, {20, 20}}}});
        EXPECT_TRUE(seen.empty());
    }
}

} // namespace
} // namespace terrabo
