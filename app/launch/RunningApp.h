#pragma once

#include "app/LaunchOptions.h"
#include "app/TerraboAppDelegate.h"
#include "backends/linux/BundledServer.h"
#include "backends/qt/QtPlatform.h"
#include "backends/qt/system/DocumentsFolder.h"
#include "backends/qt/system/PlistFile.h"
#include "backends/qt/system/QtRuntime.h"
#include "backends/qt/view/QtImageLoader.h"
#include "platform/Clock.h"
#include "platform/ConnectivityProbe.h"
#include "platform/HttpClient.h"
#include "platform/Location.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace terrabo {

class TerraboLayer;
struct AppContext;

// What a scripted run puts in place of the real services. A run given stand-ins
// draws frames only when told to and plays the life-cycle itself.
struct StandIns {
    Clock* clock = nullptr;
    ConnectivityProbe* connectivity = nullptr;
    LocationService* location = nullptr;
    // Receives the real client and returns the one the app talks to.
    std::function<HttpClient*(HttpClient& real)> http;
    // The app ends without ending the process.
    std::function<void(int status)> exit;
};

// The running app: platform, real services, director, delegate.
class RunningApp {
  public:
    RunningApp(QtRuntime& runtime, const LaunchOptions& options,
               const StandIns* standIns = nullptr);
    ~RunningApp();

    void launch();
    // The one way the app ends, whatever ends it (the end of a script, a
    // termination event, Ctrl+Q, a signal, the event loop's end): the
    // delegate hears it once, before anything of the app goes.
    void terminate();

    QtRuntime& runtime() { return runtime_; }
    QtPlatform& platform() { return *platform_; }
    TerraboAppDelegate& delegate() { return *delegate_; }
    TerraboLayer* overlay() const;
    const LaunchOptions& options() const { return options_; }
    const DocumentsFolder& documents() const { return *documents_; }

  private:
    // The built-in addresses, moved to a bundled server of our own when
    // nothing of ours serves them.
    void chooseServices(AppContext& app);

    QtRuntime& runtime_;
    LaunchOptions options_;
    bool scripted_;
    bool terminated_ = false;
    std::unique_ptr<QtPlatform> platform_;
    std::unique_ptr<QtImageLoader> images_;
    std::unique_ptr<Clock> realClock_;
    std::unique_ptr<HttpClient> realHttp_;
    std::unique_ptr<ConnectivityProbe> routeProbe_;
    std::unique_ptr<LocationService> realLocation_;
    std::unique_ptr<PlistFile> historyStore_;
    std::unique_ptr<DocumentsFolder> documents_;
    std::unique_ptr<BundledServer> bundledServer_;
    std::unique_ptr<TerraboAppDelegate> delegate_;
};

// A scripted run's entry: plays options.script on a running app, or reports
// optionError in the script's own error format when it is not empty.
using ScriptedMode = int (*)(QtRuntime& runtime, const LaunchOptions& options,
                             const std::string& optionError);

// The whole program: parse the command line, launch, then run the event loop or a script.
int runTerrabo(int argc, char** argv, ScriptedMode scripted);

} // namespace terrabo
