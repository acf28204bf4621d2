// The phone shell's on-screen keyboard service for tests: answers SetVisible
// and the Visible property, and prints "show" or "hide" for every SetVisible.
// Usage: standin_keyboard [BUS_ADDRESS]   (default: the session bus)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdio>

namespace {

// The service name is also the interface that SetVisible must arrive on, and main claims it as the
// bus name.
const QString kService = QStringLiteral("sm.puri.OSK0");

// Handles messages sent to the object path itself, since main registers it without SubPath, and
// keeps the last requested state in visible_.
class Keyboard final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    // Returns true for every message, so every call gets an answer here; anything unmatched gets
    // an UnknownMethod error instead of silence.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto args = message.arguments();
        // A SetVisible with a wrong argument count or a non-bool argument falls through to the
        // "other" branch and its error.
        if (message.interface() == kService && message.member() == QStringLiteral("SetVisible") &&
            args.size() == 1 && args[0].userType() == QMetaType::Bool) {
            visible_ = args[0].toBool();
            std::fprintf(stdout, "%s\n", visible_ ? "show" : "hide");
            std::fflush(stdout);
            connection.send(message.createReply());
            return true;
        }
        // Any Get whose second argument is "Visible" is answered, whatever interface it names; the
        // value is wrapped in QDBusVariant because a property Get returns a variant.
        if (message.member() == QStringLiteral("Get") && args.size() == 2 &&
            args[1].toString() == QStringLiteral("Visible")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(visible_))));
            return true;
        }
        // Printing the member lets a test see calls it did not expect.
        std::fprintf(stdout, "other %s\n", qPrintable(message.member()));
        std::fflush(stdout);
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }

  private:
    // Starts hidden, so a Get before any SetVisible reports false.
    bool visible_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With an address argument, a private connection named "keyboard" is opened; otherwise the
    // session bus is used.
    QDBusConnection bus = argc > 1 ? QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]),
                                                                   QStringLiteral("keyboard"))
                                   : QDBusConnection::sessionBus();
    Keyboard keyboard;
    // Any failed step exits with 1, and "ready" is printed only after all three succeed, so a test
    // can wait for it before calling.
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(QStringLiteral("/sm/puri/OSK0"), &keyboard) ||
        !bus.registerService(kService))
        return 1;
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    return app.exec();
}
