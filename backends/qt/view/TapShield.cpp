/*
 * One process-wide clock marks the last shielding press. Presses are shielded while its elapsed
 * time is within the double-click interval, and never before the first shield.
 */
#include "backends/qt/view/TapShield.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>

namespace terrabo {
namespace {
QElapsedTimer& shieldClock() {
    static QElapsedTimer clock;
    return clock;
}
} // namespace

void shieldNextTaps() {
    shieldClock().start();
}

bool tapShielded() {
    const QElapsedTimer& clock = shieldClock();
    if (!clock.isValid())
        return false;
    return clock.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

} // namespace terrabo
