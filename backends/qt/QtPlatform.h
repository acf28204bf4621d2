#pragma once

#include "platform/Platform.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QMessageBox;
class QObject;
class QWidget;

namespace terrabo {

class DirectorBinding;
class GlView;

struct AlertInfo {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

// The application framework on Qt Widgets.
class QtPlatform : public Platform {
  public:
    explicit QtPlatform(ScreenInfo screen);
    ~QtPlatform() override;

    ScreenInfo mainScreen() const override { return screen_; }
    std::unique_ptr<Window> createWindow(Rect bounds) override;
    std::unique_ptr<RenderView> createRenderView(Rect bounds, ColorFormat color,
                                                 unsigned depthFormat) override;
    void showAlert(const std::string& title, const std::string& message,
                   const std::string& button) override;
    void exitProcess(int status) override;
    void setRequestHandler(std::function<void(UserRequest)> handler) override {
        requests_ = std::move(handler);
    }
    void setScreenHandler(std::function<void(Size)> handler) override {
        screenHandler_ = std::move(handler);
    }
    // The screen takes the window's portrait shape from now on (before or
    // after the window exists).
    void setScreenFollowsWindow(bool follow);
    void attachToDirector(RenderView& view) override;
    std::unique_ptr<TextField> createTextField(Rect frame) override;
    std::unique_ptr<SuggestionSource> createSuggestionSource() override;
    std::unique_ptr<SuggestionList> createSuggestionList(Rect frame) override;
    std::unique_ptr<BannerView> createBannerView(Rect frame, const std::string& adsBase) override;
    std::unique_ptr<WebPanel> loadWebPanel(const std::string& interfaceName, WebPanelOwner& owner,
                                           WebView*& webViewOutlet,
                                           ActivityIndicator*& indicatorOutlet) override;
    DirectorBinding* binding() const { return binding_.get(); }
    // Scripted runs make every frame themselves.
    void setManualFrames(bool manual) { manualFrames_ = manual; }
    GlView* glView() const;

    // Clicks the done button of a panel loaded from an interface file.
    void pressPanelDone(WebPanel& panel);

    // Alerts on screen, oldest first; pressing the topmost's only button.
    std::vector<AlertInfo> alerts() const;
    bool pressTopAlertButton();

    QWidget* windowWidget() const;

    // Scripted runs end the script instead of the process.
    void setExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }
    // Ctrl+Q; without a handler the application quits, which terminates it.
    void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }
    // Ctrl+Q wherever the focus is, or a termination signal: handled once
    // the event that asked is done with, as the window that took it goes.
    void quit();

    // Window pixels per point at first showing.
    void setInitialScale(double scale) { initialScale_ = scale; }

  private:
    void pruneAlerts() const;

    ScreenInfo screen_;
    QPointer<QWidget> window_;
    mutable std::vector<QPointer<QMessageBox>> alerts_;
    std::function<void(int)> exitHandler_;
    std::function<void()> quitHandler_;
    std::unique_ptr<QObject> quitContext_;
    std::function<void(UserRequest)> requests_;
    std::function<void(Size)> screenHandler_;
    bool screenFollowsWindow_ = false;
    double initialScale_ = 1.0;
    std::unique_ptr<DirectorBinding> binding_;
    QPointer<GlView> glView_;
    bool manualFrames_ = false;
};

// "3.1" style versions compared as numbers part by part; the running system's by default.
std::string runningSystemVersion();

} // namespace terrabo
