/*
 * Runs the engine's frame loop around one shared Director. tickFrame turns clock readings into a
 * time step, ticks the scheduler unless paused, and swaps in a queued scene. drawFrame then
 * measures and draws the running scene. The shared instance lives in a function-local unique_ptr,
 * and two raw pointers let live() answer for nodes destroyed during a director's teardown or after
 * it is gone. Pausing swaps in a slow interval and restores the saved one on resume.
 */
#include "engine/Director.h"

#include "engine/Layer.h"
#include "engine/render/Renderer.h"
#include "platform/Clock.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace terrabo {
namespace {
// Function-local static, so the owner is created on first use whatever the order of static
// initialization.
std::unique_ptr<Director>& instance() {
    static std::unique_ptr<Director> director;
    return director;
}

// Plain pointers, so nodes outliving the shared instance at exit find nothing.
Director* g_shared = nullptr;
// Set only while a Director destructor releases its scenes; saved and restored there, so a nested
// teardown hands back to the outer director.
Director* g_releasing = nullptr;

// Each dot-separated part is read by strtol in base 10, so a non-numeric part counts as 0 ("3.x"
// gives {3, 0}), and an empty string gives no parts.
std::vector<long> versionParts(const std::string& v) {
    std::vector<long> parts;
    std::stringstream in(v);
    std::string part;
    while (std::getline(in, part, '.'))
        parts.push_back(std::strtol(part.c_str(), nullptr, 10));
    return parts;
}

constexpr double kPausedInterval = 0.25;
} // namespace

// Returns -1, 0 or 1, padding the shorter list with zeros, so "3.1" equals "3.1.0", and "3.0.9"
// against "3.1" stops at the second part (0 < 1) with -1.
int compareVersions(const std::string& a, const std::string& b) {
    const auto pa = versionParts(a), pb = versionParts(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>(*scheduler_)) {}

Director::~Director() {
    // Nodes of the scene unregister from this director's scheduler while it still exists.
    Director* outer = g_releasing;
    g_releasing = this;
    next_.reset();
    running_.reset();
    g_releasing = outer;
    if (g_shared == this)
        g_shared = nullptr;
}

Director& Director::shared() {
    if (!instance()) {
        instance().reset(new Director());
        g_shared = instance().get();
    }
    return *instance();
}

void Director::reset() {
    // unique_ptr::reset stores the new director before deleting the old one, whose destructor then
    // clears g_shared, so g_shared must be set again afterwards.
    instance().reset(new Director());
    g_shared = instance().get();
}

Director* Director::live() {
    return g_releasing ? g_releasing : g_shared;
}

// Accepts kinds 0 to 3; kDisplayLink also needs at least "3.1", so "3.0.9" is refused. On refusal
// kind_ keeps its value.
bool Director::setDirectorType(int kind, const std::string& systemVersion) {
    if (kind < kTimer || kind > kDisplayLink)
        return false;
    if (kind == kDisplayLink && compareVersions(systemVersion, "3.1") < 0)
        return false;
    kind_ = kind;
    return true;
}

// Values outside 1 to 4 are ignored.
void Director::setDeviceOrientation(int orientation) {
    if (orientation >= 1 && orientation <= 4)
        orientation_ = orientation;
}

void Director::setAnimationInterval(double seconds) {
    // While paused the new interval waits for resume, which would otherwise lose it.
    if (paused_) {
        intervalBeforePause_ = seconds;
        return;
    }
    interval_ = seconds;
    if (animating_ && trigger_)
        trigger_->startFrames(interval_, kind_);
}

// The slow interval is applied while paused_ is still false, so setAnimationInterval takes it now
// rather than storing it as the value to resume with.
void Director::pause() {
    if (paused_)
        return;
    intervalBeforePause_ = interval_;
    setAnimationInterval(kPausedInterval);
    paused_ = true;
}

void Director::resume() {
    if (!paused_)
        return;
    // Cleared first, so the saved interval is applied instead of being stored again.
    paused_ = false;
    setAnimationInterval(intervalBeforePause_);
    // The paused time never shows up in a time step.
    haveLastTime_ = clock_ && clock_->now(lastTime_);
}

void Director::startAnimation() {
    animating_ = true;
    haveLastTime_ = clock_ && clock_->now(lastTime_);
    if (trigger_)
        trigger_->startFrames(interval_, kind_);
}

void Director::stopAnimation() {
    animating_ = false;
    if (trigger_)
        trigger_->stopFrames();
}

void Director::purgeCachedData() {
    images_.purge();
    if (renderer_)
        renderer_->purgeTextureCache();
}

// A later startAnimation starts no frames until setFrameTrigger is called again, because the
// trigger pointer is forgotten here.
void Director::end() {
    touches_.setEnabled(false);
    touches_.removeAll();
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    next_.reset();
    stopAnimation();
    purgeCachedData();
    // Fresh ones in place before the old go, so nothing ever finds them missing.
    std::unique_ptr<Scheduler> oldScheduler = std::move(scheduler_);
    std::unique_ptr<ActionManager> oldActions = std::move(actions_);
    scheduler_ = std::make_unique<Scheduler>();
    actions_ = std::make_unique<ActionManager>(*scheduler_);
    // Actions go before the scheduler they were built on.
    oldActions.reset();
    oldScheduler.reset();
    trigger_ = nullptr;
}

void Director::setRenderer(Renderer* r) {
    renderer_ = r;
    if (r)
        r->setPixelSource([](const std::string& fileName, int halvings) -> std::optional<Image> {
            Director* director = Director::live();
            return director ? director->images_.pixels(fileName, halvings) : std::nullopt;
        });
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    // While a scene runs or waits, this only queues the new one, without restarting animation.
    if (running_ || next_) {
        replaceScene(std::move(scene));
        return;
    }
    next_ = std::move(scene);
    startAnimation();
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    // The switch happens in the next tickFrame, after the scheduler tick.
    next_ = std::move(scene);
}

// Seconds since the previous readable clock reading, clamped at 0; 0 with no clock, no earlier
// reading, or a requested zero step. Readings 10.000 then 10.016 give 0.016.
float Director::computeDelta() {
    double now = 0.0;
    const bool readable = clock_ && clock_->now(now);
    float dt = 0.0f;
    if (nextDeltaZero_) {
        nextDeltaZero_ = false;
    } else if (readable && haveLastTime_) {
        dt = static_cast<float>(now - lastTime_);
        if (dt < 0.0f)
            dt = 0.0f;
    }
    // Recorded even when the step was forced to zero, so the next frame measures from now.
    if (readable) {
        lastTime_ = now;
        haveLastTime_ = true;
    }
    return dt;
}

void Director::tickFrame() {
    lastDelta_ = computeDelta();
    if (!paused_)
        scheduler_->tick(lastDelta_);
    // The old scene exits and is cleaned up before the new one enters, and the change is noted so
    // that a change-driven trigger draws it.
    if (next_) {
        if (running_) {
            running_->onExit();
            running_->cleanup();
        }
        running_ = std::move(next_);
        actions_->ensureRegistered();
        running_->onEnter();
        noteSceneChange();
    }
    ++frames_;
}

void Director::drawFrame(Renderer* renderer) {
    if (!renderer)
        return;
    // A first pass only measures, so that the real one can leave alone the
    // pixels that stay as they are.
    renderer->beginMeasure(clearColor_);
    if (renderer->measuring() && running_)
        running_->visit(renderer, Mat4::identity());
    renderer->endMeasure();
    // When measuring finds nothing to draw, the clear and the second visit are skipped.
    if (renderer->nothingToDraw())
        return;
    renderer->clear(clearColor_);
    if (running_)
        running_->visit(renderer, Mat4::identity());
    renderer->endFrame();
}

} // namespace terrabo
