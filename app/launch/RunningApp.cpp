/*
 * Builds and runs the app on Linux with Qt. runTerrabo answers --help, --version and a missing
 * display before the toolkit starts, then parses options twice: once to learn whether a script
 * runs, and once on what Qt leaves. It then hands a script to the scripted entry, or builds a
 * RunningApp and runs the event loop. The constructor fills the shared Director and AppContext
 * with the platform, clock and services, using any the caller supplies, and may start the bundled
 * server. launch follows construction; terminate reaches the delegate once, and the destructor
 * clears the shared state last.
 */
#include "app/launch/RunningApp.h"

#include "app/AppContext.h"
#include "app/BuildConfig.h"
#include "app/overlay/TerraboLayer.h"
#include "backends/curl/CurlHttpClient.h"
#include "backends/linux/LinuxRouteProbe.h"
#include "backends/qt/system/LifecycleMonitor.h"
#include "backends/qt/system/QtLocation.h"
#include "backends/qt/system/QtLogging.h"
#include "backends/qt/widgets/AppWindow.h"
#include "engine/Director.h"
#include "engine3d/WorldLayer.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace terrabo {
namespace {

class SteadyClock final : public Clock {
  public:
    // Seconds on the steady clock, which never goes back; reading it cannot fail, so this always
    // returns true.
    bool now(double& seconds) override {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                      .count();
        return true;
    }
};

// Started from the menu or a shell, argv[0] is a bare name on PATH.
std::filesystem::path executablePath(const char* argv0) {
    std::error_code ec;
    // /proc/self/exe names the running binary even when argv[0] is a bare name found on PATH.
    // canonical on argv[0] is the fallback. If either step fails, the result is an empty path.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::canonical(std::filesystem::path(argv0), ec);
    return ec ? std::filesystem::path() : exe;
}

// Resources sit next to the installed binary, or in the build tree.
std::string findResourceDir(const char* argv0) {
    // When TERRABO_RESOURCES is set, it wins over every candidate below.
    if (const char* env = std::getenv("TERRABO_RESOURCES"))
        return env;
    std::error_code ec;
    const auto exe = executablePath(argv0);
    if (!exe.empty()) {
        // The candidates are tried in order, and the first that holds Balls.pod wins. For example,
        // /usr/bin/terrabo tries /usr/bin/resources, then /usr/resources, then /usr/share/terrabo.
        for (const auto& candidate :
             {exe.parent_path() / "resources", exe.parent_path().parent_path() / "resources",
              exe.parent_path().parent_path() / "share" / "terrabo"})
            if (std::filesystem::exists(candidate / "Balls.pod", ec))
                return candidate.string();
    }
    // Used when the binary's path is unknown or no candidate matched.
    return TERRABO_BUILD_RESOURCE_DIR;
}

// Set by runTerrabo before any RunningApp exists. The constructor and chooseServices read it to
// find the resources and the server program.
std::string g_argv0;

} // namespace

RunningApp::RunningApp(QtRuntime& runtime, const LaunchOptions& options, const StandIns* standIns)
    : runtime_(runtime), options_(options), scripted_(standIns != nullptr) {
    // A null standIns is read as an empty StandIns, so every check below finds null and takes the
    // real service.
    const StandIns none;
    const StandIns& s = standIns ? *standIns : none;
    ScreenInfo screen;
    screen.bounds = {static_cast<float>(options.screenWidth),
                     static_cast<float>(options.screenHeight)};
    screen.model = options.model.value_or("Linux Phone");
    screen.systemVersion = options.systemVersion.value_or(runningSystemVersion());
    platform_ = std::make_unique<QtPlatform>(screen);
    // A person's phone screen takes the window's shape; scripted runs keep
    // theirs until a script reshapes the window.
    platform_->setScreenFollowsWindow(!scripted_ && !options.screenFixed);
    // Scripted runs keep one window pixel per point unless told, so their
    // screenshots are the screen itself.
    platform_->setInitialScale(options.scale.value_or(
        scripted_ ? 1.0 : AppWindow::comfortableScale(options.screenWidth, options.screenHeight)));
    setResourceDir(findResourceDir(g_argv0.c_str()));
    images_ = std::make_unique<QtImageLoader>(resourceDir());

    Director::reset();
    Director& director = Director::shared();
    director.imageCache().setLoader(images_.get());
    if (s.exit)
        platform_->setExitHandler(s.exit);
    // The real clock is made only when none is supplied. realClock_ keeps ownership, and the
    // director gets a raw pointer.
    if (!s.clock)
        realClock_ = std::make_unique<SteadyClock>();
    director.setClock(s.clock ? s.clock : realClock_.get());

    realHttp_ = std::make_unique<CurlHttpClient>();
    routeProbe_ = std::make_unique<LinuxRouteProbe>();
    realLocation_ = std::make_unique<QtLocationService>();
    historyStore_ = std::make_unique<PlistFile>();
    documents_ = std::make_unique<DocumentsFolder>(options.documents.value_or(""));
    AppContext& app = appContext();
    // The real services are built in every run, so the http hook always has a real client to wrap.
    app.http = s.http ? s.http(*realHttp_) : realHttp_.get();
    app.connectivity = s.connectivity ? s.connectivity : routeProbe_.get();
    app.location = s.location ? s.location : realLocation_.get();
    app.historyStore = historyStore_.get();
    app.documentsDir = documents_->path();
    app.lookupBase = options.lookupBase.value_or(TERRABO_LOOKUP_BASE);
    app.mapBase = options.mapBase.value_or(TERRABO_MAP_BASE);
    app.appsUrl = options.appsUrl.value_or(TERRABO_APPS_URL);
    app.adsBase = options.adsBase.value_or(TERRABO_ADS_BASE);
    // Scripted runs play the network themselves; a person's run from the
    // menu has nobody to start the server for it.
    if (!scripted_ && options.builtInServices())
        chooseServices(app);
    delegate_ = std::make_unique<TerraboAppDelegate>(*platform_, director);
}

void RunningApp::chooseServices(AppContext& app) {
    std::string host;
    int port = 0;
    // Nothing is started when loopbackHostAndPort rejects the lookup address, or when a terrabo
    // server already answers at that host and port.
    if (!loopbackHostAndPort(app.lookupBase, host, port) || terraboServerAnswers(host, port))
        return;
    std::string error;
    bundledServer_ =
        BundledServer::start(BundledServer::findProgram(executablePath(g_argv0.c_str())), error);
    // On failure the addresses stay unchanged and the error is only logged.
    if (!bundledServer_) {
        logLine("no place lookup service at %s, and the bundled one could not start: %s",
                app.lookupBase.c_str(), error.c_str());
        return;
    }
    const std::string origin = "http://127.0.0.1:" + std::to_string(bundledServer_->port());
    logLine("started the bundled terrabo-server at %s (log: %s)", origin.c_str(),
            bundledServer_->logPath().c_str());
    for (std::string* address : {&app.lookupBase, &app.mapBase, &app.appsUrl, &app.adsBase}) {
        std::string otherHost;
        int otherPort = 0;
        if (loopbackHostAndPort(*address, otherHost, otherPort) && otherHost == host &&
            otherPort == port)
            *address = withOrigin(*address, origin);
    }
}

RunningApp::~RunningApp() {
    // The delegate hears termination before anything is destroyed. A second call does nothing.
    terminate();
    runtime_.stopWatchingLifecycle();
    delegate_.reset();
    // The view's binding still talks to the director while it goes.
    platform_.reset();
    // AppContext and the director are cleared only after everything that pointed into them is
    // gone.
    appContext() = AppContext{};
    Director::reset();
}

void RunningApp::launch() {
    // Scripted runs draw frames only when the script asks for them.
    if (scripted_ && platform_)
        platform_->setManualFrames(true);
    delegate_->applicationDidFinishLaunching();
    LifecycleHandlers handlers;
    TerraboAppDelegate* d = delegate_.get();
    handlers.willResignActive = [d] { d->applicationWillResignActive(); };
    handlers.didBecomeActive = [d] { d->applicationDidBecomeActive(); };
    handlers.didReceiveMemoryWarning = [d] { d->applicationDidReceiveMemoryWarning(); };
    handlers.willEnterForeground = [d] { d->applicationWillEnterForeground(); };
    handlers.didEnterBackground = [d] { d->applicationDidEnterBackground(); };
    // Routed through terminate rather than straight to the delegate, so the once-only guard holds.
    handlers.willTerminate = [this] { terminate(); };
    handlers.significantTimeChange = [d] { d->applicationSignificantTimeChange(); };
    // Scripted runs play the life-cycle themselves.
    if (!scripted_)
        runtime_.watchLifecycle(*platform_, handlers);
}

void RunningApp::terminate() {
    // Also returns when the delegate is missing.
    if (terminated_ || !delegate_)
        return;
    terminated_ = true;
    delegate_->applicationWillTerminate();
}

TerraboLayer* RunningApp::overlay() const {
    // Null until the delegate has a view controller, and also null when the controlled node is not
    // a TerraboLayer.
    if (!delegate_->viewController())
        return nullptr;
    return dynamic_cast<TerraboLayer*>(delegate_->viewController()->controlledNode());
}

namespace {
bool hasArgument(int argc, char** argv, std::initializer_list<std::string_view> names) {
    // Matches whole arguments from argv[1] on, so "--verbose=1" does not count as "--verbose".
    for (int i = 1; i < argc; ++i)
        for (std::string_view name : names)
            if (name == argv[i])
                return true;
    return false;
}

bool hasDisplay(int argc, char** argv) {
    // Any of these variables with a non-empty value counts as a display. Failing that, Qt's
    // -platform or -display argument does.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(variable); value && *value)
            return true;
    return hasArgument(argc, argv, {"-platform", "-display"});
}
} // namespace

int runTerrabo(int argc, char** argv, ScriptedMode scripted) {
    // Falls back to "terrabo" when argc is zero.
    g_argv0 = argc > 0 ? argv[0] : "terrabo";
    // Answered before the toolkit starts, so that they work without a display.
    if (hasArgument(argc, argv, {"--help", "-h"})) {
        std::cout << launchUsage();
        return 0;
    }
    if (hasArgument(argc, argv, {"--version"})) {
        std::cout << "terrabo " TERRABO_VERSION "\n";
        return 0;
    }
    if (!hasDisplay(argc, argv)) {
        std::cerr
            << "terrabo: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
               "run it in a desktop session, or under xvfb-run\n";
        return 1;
    }
    const bool verbose = hasArgument(argc, argv, {"--verbose"});
    // Whether a script runs is known before Qt takes its own arguments: the
    // parser finds the script even when the rest does not parse yet.
    LaunchOptions early;
    std::string ignored;
    // This parse runs on the raw argv, before Qt removes its own arguments. Its error is dropped,
    // because only the script's presence matters here.
    parseLaunchOptions(argc, argv, early, ignored);
    const bool scriptedRun = early.script.has_value();
    if (!scriptedRun)
        routeLogsToSystem(verbose);
    QtRuntime runtime(argc, argv, verbose, scriptedRun);
    const auto args = runtime.arguments();
    // argvLeft points into the strings of args, so args must outlive it. The const_cast only fits
    // the parser's char** parameter.
    std::vector<char*> argvLeft;
    for (const auto& a : args)
        argvLeft.push_back(const_cast<char*>(a.c_str()));
    LaunchOptions options;
    std::string error;
    const bool ok =
        parseLaunchOptions(static_cast<int>(argvLeft.size()), argvLeft.data(), options, error);
    // A scripted run reports a parse error in its own format. An empty string means the options
    // parsed.
    if (options.script)
        return scripted(runtime, options, ok ? std::string() : error);
    if (!ok) {
        std::cerr << "terrabo: " << error << "\n";
        return 2;
    }
    RunningApp app(runtime, options);
    app.launch();
    // Exit codes: 0 for help or version, 1 for no display or no GL view, 2 for bad options.
    if (!app.platform().glView()) {
        std::cerr << "terrabo: the window or its OpenGL ES view could not be created\n";
        return 1;
    }
    return runtime.exec();
}

} // namespace terrabo
