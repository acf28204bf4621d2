/*
 * Turns SIGTERM and SIGINT into a call of the terminate callback on the event loop's thread. The
 * signal handler only writes one byte to a non-blocking pipe. A socket notifier on the pipe's read
 * end drains it and calls the callback. The pipe lives at file scope, so at most one instance owns
 * it at a time.
 */
#include "backends/qt/system/TerminationSignals.h"

#include "platform/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace terrabo {
namespace {

// File scope, because the signal handler has no way to reach the instance; -1 means that no
// instance owns a pipe.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int) {
    // write() may change errno, and the code the signal interrupted may still read it.
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> terminate)
    : terminate_(std::move(terminate)) {
    // Fails when another instance already holds the pipe, or when pipe2 fails. No handlers are
    // installed then, and the destructor does nothing.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        logLine("termination signals are not watched");
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Reads until the non-blocking pipe is empty, so several signals that arrive before the
        // loop wakes give one call.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (terminate_)
            terminate_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes interrupted by the signal restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    struct sigaction action {};
    // Default actions come back before the pipe closes, so a late signal never writes to a closed
    // descriptor.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    notifier_.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    // Lets a later instance create a new pipe.
    g_pipe[0] = g_pipe[1] = -1;
}

} // namespace terrabo
