// The state object of a scripted run, read from the live objects each time.
#include "automation/ScriptedApp.h"
#include "automation/ScriptedRun.h"
#include "engine/Director.h"

#include "app/atlas/AtlasNames.h"
#include "app/overlay/TerraboLayer.h"
#include "app/world/CommandBoard.h"
#include "app/world/TerraboWorld.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include <filesystem>

namespace terrabo {

using automation::Json;

namespace {

// Vectors become plain number arrays: [x, y, z] or [x, y].
Json vec(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}
Json vec(Vec2 v) {
    return Json::array({v.x, v.y});
}
// An absent text becomes JSON null, while an empty string stays a string.
Json optionalText(const std::optional<std::string>& s) {
    return s ? Json(*s) : Json();
}

// A null list gives null and an empty list gives an empty array, so a script can tell the two
// apart.
Json strings(const std::vector<std::string>* list) {
    if (!list)
        return Json();
    Json a = Json::array();
    for (const auto& s : *list)
        a.push_back(s);
    return a;
}

// A missing node gives null; otherwise only its location and rotation are recorded.
Json node3D(Node3D* n) {
    if (!n)
        return Json();
    return Json::object({{"location", vec(n->location())}, {"rotation", vec(n->rotation())}});
}

// The flags choose which of scale, flip and opacity a caller records; position and z order are
// always written. Opacity is cast to int so it appears as a whole number.
Json sprite(const Node* n, bool withScale, bool withFlip, bool withOpacity) {
    if (!n)
        return Json();
    Json o = Json::object({{"position", vec(n->position())}});
    if (withScale)
        o["scale"] = Json::array({n->scaleX(), n->scaleY()});
    if (withOpacity)
        o["opacity"] = static_cast<int>(n->opacity());
    o["z"] = n->zOrder();
    if (withFlip)
        o["flipY"] = n->flipY();
    return o;
}

// Each byte-wide cell is widened to int so it is written as a number, not a character. The cells
// follow their declaration order; pinchZoom, which update clears every frame, is not among them.
Json board() {
    const CommandBoard& b = commandBoard();
    return Json::object({{"autoZoomPending", static_cast<int>(b.autoZoomPending)},
                         {"camResetPending", static_cast<int>(b.camResetPending)},
                         {"spinOn", static_cast<int>(b.spinOn)},
                         {"autoZoomSteps", b.autoZoomSteps},
                         {"viewResetPending", static_cast<int>(b.viewResetPending)},
                         {"targetLat", b.targetLat},
                         {"swipeLeftPending", static_cast<int>(b.swipeLeftPending)},
                         {"targetLon", b.targetLon},
                         {"swipeRightPending", static_cast<int>(b.swipeRightPending)},
                         {"turnPending", static_cast<int>(b.turnPending)},
                         {"zoomInPending", static_cast<int>(b.zoomInPending)},
                         {"zoomOutPending", static_cast<int>(b.zoomOutPending)}});
}

Json world(TerraboWorld* w) {
    if (!w)
        return Json();
    // Both nodes are found by the names initializeWorld gives them; either may be null if it is
    // missing.
    Node3D* lamp = w->getNodeNamed("Lamp");
    Node3D* ball = w->getNodeNamed("BeachBall");
    Json lampJson;
    if (lamp) {
        // If the node is not a Light, directionalOnly is reported as false.
        auto* light = dynamic_cast<Light*>(lamp);
        Node3D* parent = lamp->parent3D();
        // The parent's name shows where the lamp hangs; initializeWorld attaches it to the camera.
        lampJson = Json::object({{"parent", parent ? Json(parent->name()) : Json()},
                                 {"location", vec(lamp->location())},
                                 {"directionalOnly", light ? light->directionalOnly : false}});
    }
    int running = 0;
    // count is a std::function so the lambda can call itself through the captured reference. It
    // sums the running actions of the world node and of every descendant.
    std::function<void(Node&)> count = [&](Node& n) {
        running += n.runningActionCount();
        for (const auto& c : n.children())
            count(*c);
    };
    count(*w);
    // A null cam or beach ball gives null instead of a location.
    return Json::object({{"playing", w->isPlaying()},
                         {"cam", w->cam ? vec(w->cam->location()) : Json()},
                         {"globe", node3D(w->globe)},
                         {"beachBall", ball ? vec(ball->location()) : Json()},
                         {"ground", node3D(w->getNodeNamed("Ground"))},
                         {"lamp", lampJson},
                         {"xFactor", w->xFactor},
                         {"swipeR", w->swipeR},
                         {"swipeL", w->swipeL},
                         {"runningActions", running}});
}

Json overlay(TerraboLayer* o) {
    if (!o)
        return Json();
    // timer stays null unless the scheduler holds a "callZoom" timer for this overlay, in which
    // case its interval and count are recorded.
    Json timer;
    Scheduler& scheduler = Director::shared().scheduler();
    if (const float* interval = scheduler.timerInterval(o, "callZoom"))
        timer =
            Json::object({{"interval", *interval}, {"count", scheduler.timerCount(o, "callZoom")}});
    // A null arr gives an empty array, but a null placeArr gives null through strings; more is
    // written as 0 or 1.
    return Json::object({{"typing", o->typing},
                         {"history", o->history},
                         {"more", o->more ? 1 : 0},
                         {"result1", optionalText(o->result1)},
                         {"str", optionalText(o->str)},
                         {"arr", o->arr ? strings(o->arr.get()) : Json::array()},
                         {"placeArr", strings(o->placeArr.get())},
                         {"left1", o->left1},
                         {"right1", o->right1},
                         {"startLoc", vec(o->startLoc)},
                         {"endLoc", vec(o->endLoc)},
                         {"zoomTimer", timer}});
}

// The more button is found as the sibling of the search button, in the same parent, whose z order
// is 3; the first match wins. Without a search button or its parent, the result is null, and
// sprite then writes null.
Node* moreButton(TerraboLayer* o) {
    if (!o || !o->serButt || !o->serButt->parent())
        return nullptr;
    for (const auto& child : o->serButt->parent()->children())
        if (child->zOrder() == 3)
            return child.get();
    return nullptr;
}

Json controls(TerraboLayer* o) {
    if (!o)
        return Json();
    // The menu is taken to be the search button's parent; without a search button it is null.
    Node* menu = o->serButt ? o->serButt->parent() : nullptr;
    return Json::object({{"buttbg", sprite(o->buttbg, true, true, false)},
                         {"buttbg1", sprite(o->buttbg1, true, true, false)},
                         {"header", sprite(o->header, false, false, true)},
                         {"menu", sprite(menu, false, false, false)},
                         {"zoomIn", sprite(o->zoomInButton, true, false, false)},
                         {"zoomOut", sprite(o->zoomOutButton, true, false, false)},
                         {"search", sprite(o->serButt, true, false, false)},
                         {"more", sprite(moreButton(o), true, false, false)},
                         {"flag", sprite(o->flagButt, true, false, false)},
                         {"home", sprite(o->homeLocButt, true, false, false)}});
}

// Without a label the result is null; its colour is written as three integer channels.
Json label(TerraboLayer* o) {
    if (!o || !o->label)
        return Json();
    const Label& l = *o->label;
    const Color3B c = l.color();
    return Json::object({{"text", l.text()},
                         {"position", vec(l.position())},
                         {"color", Json::array({static_cast<int>(c.r), static_cast<int>(c.g),
                                                static_cast<int>(c.b)})},
                         {"font", l.fontName()},
                         {"size", l.fontSize()},
                         {"z", l.zOrder()}});
}

// Without atlas names the result is an empty array, not null, so scripts can always iterate it.
Json atlasLabels(TerraboLayer* o) {
    Json labels = Json::array();
    if (!o || !o->atlasNames)
        return labels;
    for (const AtlasNames::Drawn& d : o->atlasNames->drawn())
        labels.push_back(
            Json::object({{"text", d.text},
                          {"kind", nameKindText(d.kind)},
                          {"box", Json::array({d.box.x, d.box.y, d.box.width, d.box.height})},
                          {"anchor", Json::array({d.anchor.x, d.anchor.y})},
                          {"opacity", d.opacity}}));
    return labels;
}

Json atlasLines(TerraboLayer* o) {
    // Without atlas names, or with no line level set, level is null and segments is 0.
    const char* level = o && o->atlasNames ? o->atlasNames->lineLevel() : nullptr;
    const int segments = o && o->atlasNames ? o->atlasNames->lineSegments() : 0;
    return Json::object({{"level", level ? Json(level) : Json()}, {"segments", segments}});
}

// o must be non-null; searchField checks it before this call. Without a suggestions object the
// list is empty.
Json suggestionLabels(TerraboLayer* o) {
    Json labels = Json::array();
    if (o->suggestions)
        for (const std::string& label : o->suggestions->shown())
            labels.push_back(label);
    return labels;
}

// Null while no search field exists; inWindow tells a field still in the window from one that has
// been removed.
Json searchField(TerraboLayer* o) {
    if (!o || !o->myText)
        return Json();
    const TextField& f = *o->myText;
    const Rect r = f.frame();
    return Json::object({{"inWindow", f.hasSuperview()},
                         {"frame", Json::array({r.x, r.y, r.width, r.height})},
                         {"placeholder", f.placeholder()},
                         {"text", f.text()},
                         {"firstResponder", f.isFirstResponder()},
                         {"suggestions", suggestionLabels(o)}});
}

// Null while no panel is open; url is null, and the indicator and loaded flags are false, when the
// panel's web view or indicator pointers are unset.
Json panel(TerraboLayer* o) {
    if (!o || !o->webDisplayView)
        return Json();
    const Rect r = o->webDisplayView->frame();
    return Json::object(
        {{"url", o->myWebView ? Json(o->myWebView->url()) : Json()},
         {"frame", Json::array({r.x, r.y, r.width, r.height})},
         {"indicatorAnimating", o->activityIndicator ? o->activityIndicator->isAnimating() : false},
         {"loaded", o->myWebView ? o->myWebView->loaded() : false}});
}

Json banner(TerraboLayer* o) {
    if (!o || !o->bannerView)
        return Json();
    // Null without a banner; otherwise its frame, unit id and whether it has been requested are
    // recorded.
    const BannerView& b = *o->bannerView;
    const Rect r = b.frame();
    return Json::object({{"frame", Json::array({r.x, r.y, r.width, r.height})},
                         {"adUnitId", b.adUnitID()},
                         {"requested", b.requested()},
                         // The banner is added at start-up, before any panel, so it lies below.
                         {"belowPanel", true}});
}

} // namespace

// Builds one snapshot of the running app for a frame. Each part is read from the live objects at
// call time, and any part whose object is absent comes out as null or empty.
Json appState(ScriptedRun& run, long long frame) {
    RunningApp& app = run.app();
    Director& director = Director::shared();
    TerraboLayer* o = app.overlay();
    // If the delegate's world is null or not a TerraboWorld, w is null and the "world" entry
    // becomes null.
    auto* w = dynamic_cast<TerraboWorld*>(app.delegate().world().get());
    // Screen bounds are truncated to whole points when written below.
    const ScreenInfo screen = app.platform().mainScreen();

    Json alerts = Json::array();
    for (const auto& a : app.platform().alerts()) {
        Json buttons = Json::array();
        for (const auto& b : a.buttons)
            buttons.push_back(b);
        alerts.push_back(
            Json::object({{"title", a.title}, {"message", a.message}, {"buttons", buttons}}));
    }
    Json requests = Json::array();
    // Every HTTP request the run has sent so far is listed, in the order kept by the run.
    for (const auto& r : run.http().sent)
        requests.push_back(Json::object({{"method", r.method}, {"url", r.url}, {"body", r.body}}));
    const std::string historyPath = app.documents().filePath("name.plist");
    std::error_code ec;
    // The error_code overload reports false on a filesystem error instead of throwing.
    const bool historyExists = std::filesystem::exists(historyPath, ec);
    Json log = Json::array();
    for (const auto& line : run.log())
        log.push_back(line);

    // The frame number is written as a double; the keys follow a fixed order, from frame to
    // requests.
    return Json::object({
        {"frame", static_cast<double>(frame)},
        {"screen", Json::array({static_cast<int>(screen.bounds.width),
                                static_cast<int>(screen.bounds.height)})},
        {"model", screen.model},
        {"director", Json::object({{"kind", director.kind()},
                                   {"paused", director.isPaused()},
                                   {"interval", static_cast<float>(director.animationInterval())},
                                   {"animating", director.isAnimating()},
                                   {"orientation", director.deviceOrientation()},
                                   {"displayFPS", director.displayFPS()}})},
        {"board", board()},
        {"world", world(w)},
        {"overlay", overlay(o)},
        {"controls", controls(o)},
        {"label", label(o)},
        {"labels", atlasLabels(o)},
        {"lines", atlasLines(o)},
        {"searchField", searchField(o)},
        {"alerts", alerts},
        {"panel", panel(o)},
        {"banner", banner(o)},
        {"historyFile", Json::object({{"path", historyPath}, {"exists", historyExists}})},
        {"log", log},
        {"requests", requests},
    });
}

} // namespace terrabo
