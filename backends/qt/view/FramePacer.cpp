#include "backends/qt/view/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace terrabo {

FramePacer::FramePacer(Hooks hooks) : hooks_(std::move(hooks)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { next(); });
}

void FramePacer::start(double interval, int kind) {
    stop();
    running_ = true;
    kind_ = kind;
    interval_ = std::max<qint64>(1'000'000, std::llround(interval * 1e9));
    pace_.start();
    due_ = 0;
    timer_.start(0);
}

void FramePacer::stop() {
    running_ = false;
    awaitingSwap_ = false;
    suspended_ = false;
    timer_.stop();
}

void FramePacer::next() {
    if (!running_)
        return;
    awaitingSwap_ = false;
    if (hooks_.shown && !hooks_.shown()) {
        suspended_ = true;
        return;
    }
    const bool painting = hooks_.tick && hooks_.tick();
    if (painting && hooks_.presentedByHand && hooks_.presentedByHand()) {
        schedule();
        return;
    }
    if (painting && kind_ == 3) {
        // The presented frame schedules the next; should none come (a hidden
        // window paints nothing), the timer goes on after a few intervals.
        awaitingSwap_ = true;
        timer_.start(static_cast<int>(4 * interval_ / 1'000'000));
        return;
    }
    schedule();
}

void FramePacer::presented() {
    if (awaitingSwap_) {
        awaitingSwap_ = false;
        schedule();
    }
}

void FramePacer::schedule() {
    if (!running_)
        return;
    const qint64 now = pace_.nsecsElapsed();
    // Due one interval after the last was due; a late frame moves the beat
    // instead of bringing a burst of frames to catch up.
    due_ = std::max(due_ + interval_, now);
    const qint64 wait = due_ - now;
    timer_.start(static_cast<int>((wait + 999'999) / 1'000'000));
}

void FramePacer::resume() {
    if (!suspended_ || !running_)
        return;
    suspended_ = false;
    // The time out of sight is no step of the animation.
    if (hooks_.resumed)
        hooks_.resumed();
    timer_.start(0);
}

bool FramePacer::takeSettlingPaint() {
    if (settlingPaints_ <= 0)
        return false;
    --settlingPaints_;
    return true;
}

} // namespace terrabo
