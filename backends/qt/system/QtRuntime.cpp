#include "backends/qt/system/QtRuntime.h"

#include "backends/qt/QtPlatform.h"
#include "backends/qt/system/Application.h"
#include "backends/qt/system/LifecycleMonitor.h"
#include "backends/qt/system/QtLogging.h"
#include "backends/qt/system/TerminationSignals.h"
#include "backends/qt/view/GlView.h"
#include "backends/qt/widgets/QtViews.h"
#include "platform/Log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QSurfaceFormat>
#include <QThread>
#include <QWidget>

#include <malloc.h>
#include <unistd.h>

namespace terrabo {

struct QtRuntime::State {
    std::unique_ptr<Application> app;
    std::unique_ptr<LifecycleMonitor> lifecycle;
    std::unique_ptr<TerminationSignals> termination;
};

QtRuntime::QtRuntime(int& argc, char** argv, bool verbose, bool scripted)
    : state_(std::make_unique<State>()) {
    // Big buffers (decoded pictures on their way to the GPU) come straight
    // from the system and go back to it when freed, instead of staying in the
    // heap for the rest of the run.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The web engine shares GL resources with the GL view.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A person's run keeps the shared context desktop GL, which the web
    // engine's WebGL (the live map) needs; the GL view asks for GL ES itself.
    // Scripted runs share GL ES and give the web engine no GPU: their panel
    // shows the map's picture, the same on every machine.
    if (scripted)
        QSurfaceFormat::setDefaultFormat(GlView::surfaceFormat());
    // The web engine composes in software; WebGL on a software GL driver (X
    // without a GPU) must be let past its block list. Its own log lines stay
    // off the terminal unless asked for.
    QByteArray flags = scripted ? "--disable-gpu --disable-gpu-compositing"
                                : "--disable-gpu-compositing --ignore-gpu-blocklist";
    if (!verbose)
        flags += " --log-level=3";
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (geteuid() == 0) {
        // The web engine's sandbox refuses to run as root.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // The web engine lists its whole configuration when it starts.
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    catchStartupFailures();
    state_->app = std::make_unique<Application>(argc, argv);
    endStartup();
    QCoreApplication::setApplicationName(QStringLiteral("terrabo"));
    QCoreApplication::setOrganizationName(QStringLiteral("terrabo"));
    // Lets the desktop match the window with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TERRABO_APP_ID));
    if (geteuid() == 0)
        logLine("running as root: the web view's sandbox is off");
}

QtRuntime::~QtRuntime() {
    state_->termination.reset();
    state_->lifecycle.reset();
}

std::vector<std::string> QtRuntime::arguments() const {
    std::vector<std::string> args;
    for (const QString& a : QCoreApplication::arguments())
        args.push_back(a.toStdString());
    return args;
}

int QtRuntime::exec() {
    return QApplication::exec();
}

void QtRuntime::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void QtRuntime::waitFor(double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < static_cast<qint64>(seconds * 1000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void QtRuntime::watchLifecycle(QtPlatform& platform, const LifecycleHandlers& handlers) {
    state_->lifecycle = std::make_unique<LifecycleMonitor>(platform.windowWidget(), handlers);
    // A session manager's or systemctl's SIGTERM ends the run as Ctrl+Q does.
    state_->termination = std::make_unique<TerminationSignals>([&platform] { platform.quit(); });
}

void QtRuntime::stopWatchingLifecycle() {
    state_->termination.reset();
    state_->lifecycle.reset();
}

// Widgets living in windows of their own (the web page; under Wayland the
// widgets over the globe, the page inside the panel's) are drawn where their
// containers are.
static void drawHosted(QPainter& painter, QWidget* root, QPoint origin) {
    for (QWidget* container : root->findChildren<QWidget*>()) {
        auto* hosted =
            qobject_cast<QWidget*>(container->property(kHostedWidgetProperty).value<QObject*>());
        if (!hosted || !container->isVisible())
            continue;
        const QPoint at = origin + container->mapTo(root, QPoint(0, 0));
        painter.drawPixmap(at, hosted->grab());
        drawHosted(painter, hosted, at);
    }
}

bool QtRuntime::screenshot(QtPlatform& platform, const std::string& file, std::string& error) {
    QWidget* window = platform.windowWidget();
    if (!window) {
        error = "there is no window";
        return false;
    }
    // grab() paints the GL view's snapshot under the widgets over it.
    if (GlView* view = platform.glView())
        view->refreshSnapshot();
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    drawHosted(painter, window, QPoint(0, 0));
    painter.end();
    if (image.isNull() || !image.save(QString::fromStdString(file), "PNG")) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

} // namespace terrabo
