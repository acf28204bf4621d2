/*
 * Asks the shell's keyboard service over the session bus to show or hide, and keeps a process-wide
 * flag of whether it was last asked up, telling watchers of each change. ask() checks that a bus
 * already exists, is connected and has the service, then sends without waiting.
 */
#include "backends/qt/system/PhoneKeyboard.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QPointer>

#include <utility>
#include <vector>

namespace terrabo {
namespace {
const QString kService = QStringLiteral("sm.puri.OSK0");
const QString kPath = QStringLiteral("/sm/puri/OSK0");

// A session bus that is there already: asking for one where there is none
// would have D-Bus start one just for this.
bool sessionBusPresent() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Shared by all callers and changed only through setUp.
bool keyboardUp = false;

std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>>& watchers() {
    static std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> all;
    return all;
}

void setUp(bool up) {
    if (up == keyboardUp)
        return;
    keyboardUp = up;
    // Watchers whose receiver is gone are dropped here, on a change, not when the receiver dies.
    std::erase_if(watchers(), [](const auto& w) { return w.first.isNull(); });
    // Watchers are called from a copy, so a watcher that registers another cannot invalidate the
    // loop; one added now hears only later changes.
    const auto now = watchers();
    for (const auto& [receiver, changed] : now)
        if (receiver)
            changed(up);
}

bool ask(bool visible) {
    if (!sessionBusPresent())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const auto registered = bus.interface()->isServiceRegistered(kService);
    if (!registered.isValid() || !registered.value())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("SetVisible"));
    call << visible;
    // Nobody waits for the keyboard: send() drops the answer, or the error.
    return bus.send(call);
}

} // namespace

void PhoneKeyboard::setVisible(bool visible) {
    const bool asked = ask(visible);
    // A failed show leaves up() false, while a hide always counts, so up() never stays true after
    // a hide.
    if (!visible || asked)
        setUp(visible);
}

bool PhoneKeyboard::up() {
    return keyboardUp;
}

// Duplicates are not checked: a receiver registered twice hears each change twice.
void PhoneKeyboard::watch(QObject* receiver, std::function<void(bool)> changed) {
    watchers().emplace_back(receiver, std::move(changed));
}

} // namespace terrabo
