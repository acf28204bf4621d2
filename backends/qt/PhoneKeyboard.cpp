#include "backends/qt/PhoneKeyboard.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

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

} // namespace

void PhoneKeyboard::setVisible(bool visible) {
    if (!sessionBusPresent())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return;
    const auto registered = bus.interface()->isServiceRegistered(kService);
    if (!registered.isValid() || !registered.value())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("SetVisible"));
    call << visible;
    // Nobody waits for the keyboard: send() drops the answer, or the error.
    bus.send(call);
}

} // namespace terrabo
