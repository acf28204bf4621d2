/*
 * Sends every Qt message of the process, the app's own lines included, to syslog or to standard
 * error, and turns a fatal message during toolkit start-up into one line and exit status 1. The
 * installed handler reads the file-level flag and the handler saved before it. Each
 * catchStartupFailures is meant to be followed by endStartup, which puts the saved handler back.
 * routeLogsToSystem comes after that and leaves toSystem installed for the rest of the run.
 */
#include "backends/qt/system/QtLogging.h"

#include "platform/Log.h"

#include <QLoggingCategory>

#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Only info and above are on by default in this category, so qCDebug lines from it are dropped
// unless filter rules turn them on.
Q_LOGGING_CATEGORY(terraboLog, "terrabo", QtInfoMsg)

namespace terrabo {
namespace {

bool g_verbose = false;
QtMessageHandler g_beforeStartup = nullptr;

int syslogPriority(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    // Reached only for a value outside the listed message types.
    return LOG_INFO;
}

void toSystem(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray text = message.toUtf8();
    const bool ours = context.category && std::string_view(context.category) == "terrabo";
    // Fatal messages always reach standard error, so a non-verbose run prints them there as well
    // as to syslog.
    if (g_verbose || type == QtFatalMsg) {
        // Our own lines exactly as written; others say where they come from.
        if (!ours && context.category && std::string_view(context.category) != "default")
            std::fprintf(stderr, "%s: ", context.category);
        std::fprintf(stderr, "%s\n", text.constData());
    }
    // Lines from other categories get their category, or "qt" when there is none, as a prefix in
    // the journal.
    if (!g_verbose) {
        if (ours)
            syslog(syslogPriority(type), "%s", text.constData());
        else
            syslog(syslogPriority(type), "%s: %s", context.category ? context.category : "qt",
                   text.constData());
    }
}

void atStartup(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Non-fatal messages pass through unchanged, to the handler that was installed before, or to
    // standard error.
    if (type != QtFatalMsg) {
        if (g_beforeStartup)
            g_beforeStartup(type, context, message);
        else
            std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        return;
    }
    // Any fatal message raised while this handler is installed is reported as a display that
    // cannot be opened.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "terrabo: cannot open a window on the display (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                 display ? display : "", wayland ? wayland : "");
    std::fflush(stderr);
    // _exit ends the process before Qt's fatal handling can abort, and it runs no atexit handlers
    // or static destructors.
    _exit(1);
}

} // namespace

void catchStartupFailures() {
    g_beforeStartup = qInstallMessageHandler(atStartup);
}

void endStartup() {
    qInstallMessageHandler(g_beforeStartup);
}

void routeLogsToSystem(bool verbose) {
    g_verbose = verbose;
    openlog("terrabo", LOG_PID, LOG_USER);
    qInstallMessageHandler(toSystem);
    setLogToStderr(false);
    // logLine text reaches toSystem in the terrabo category at info level, so it keeps its exact
    // text. The "%s" format stops any '%' in a line from being read as a conversion.
    setLogSink([](const std::string& line) { qCInfo(terraboLog, "%s", line.c_str()); });
}

} // namespace terrabo
