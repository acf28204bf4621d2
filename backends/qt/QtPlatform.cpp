/*
 * Implements the platform on Qt Widgets by making windows, render views, text fields, suggestion
 * lists, banners and web panels, and by routing the window's requests and screen changes to the
 * handlers set on it. createWindow remembers the newest window's widget, which alerts then use as
 * parent. attachToDirector binds the director to a render view made by createRenderView. Alerts
 * are held as guarded pointers and pruned of deleted or hidden boxes before each read, so scripted
 * runs can list them and press the newest. quit and exitProcess defer to their handlers when set,
 * and otherwise end the event loop or the process.
 */
#include "backends/qt/QtPlatform.h"

#include "backends/qt/view/DirectorBinding.h"
#include "backends/qt/widgets/AppWindow.h"
#include "backends/qt/widgets/PointScale.h"
#include "backends/qt/widgets/QtBanner.h"
#include "backends/qt/widgets/QtSuggestions.h"
#include "backends/qt/widgets/QtTextField.h"
#include "backends/qt/widgets/QtViews.h"
#include "backends/qt/widgets/QtWebPanel.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>

#include <cstdio>
#include <cstdlib>

namespace terrabo {
namespace {
// An alert's text in the screen's points, as big as the screen is scaled.
constexpr double kAlertFontPoints = 14;
} // namespace

// quitContext_ is a plain QObject owned here; queued quit calls run against it, so a call still
// pending when the platform is destroyed is dropped with it.
QtPlatform::QtPlatform(ScreenInfo screen)
    : screen_(std::move(screen)), quitContext_(std::make_unique<QObject>()) {}

QtPlatform::~QtPlatform() = default;

QWidget* QtPlatform::windowWidget() const {
    return window_;
}
GlView* QtPlatform::glView() const {
    return glView_;
}

// Only a QtRenderView that has a GlView can drive the director; any other view is ignored and the
// old binding stays. The binding gets manualFrames_ only here, so setManualFrames must come before
// this call to reach it.
void QtPlatform::attachToDirector(RenderView& view) {
    auto* qtView = dynamic_cast<QtRenderView*>(&view);
    if (!qtView || !qtView->glView())
        return;
    glView_ = qtView->glView();
    binding_ = std::make_unique<DirectorBinding>(*glView_, Director::shared());
    binding_->setManualFrames(manualFrames_);
}

// Qt reports the word "unknown" when it cannot tell the product version; "1.0" is returned in its
// place.
std::string runningSystemVersion() {
    const std::string version = QSysInfo::productVersion().toStdString();
    return version == "unknown" ? std::string("1.0") : version;
}

// Stored for windows made later, and passed on at once to the current window when it exists and is
// an AppWindow.
void QtPlatform::setScreenFollowsWindow(bool follow) {
    screenFollowsWindow_ = follow;
    if (auto* window = qobject_cast<AppWindow*>(window_.data()))
        window->setScreenFollowsShape(follow);
}

std::unique_ptr<Window> QtPlatform::createWindow(Rect bounds) {
    auto window = std::make_unique<QtWindow>(bounds, initialScale_);
    window_ = window->widget();
    window->appWindow()->setScreenHandler([this](QSize points) {
        screen_.bounds = {static_cast<float>(points.width()), static_cast<float>(points.height())};
        if (screenHandler_)
            screenHandler_(screen_.bounds);
    });
    window->appWindow()->setScreenFollowsShape(screenFollowsWindow_);
    // Zoom and atlas requests are passed on as user requests and dropped when no handler is set;
    // Quit bypasses the request handler and goes through quit().
    window->appWindow()->setRequestHandler([this](WindowRequest request) {
        switch (request) {
        case WindowRequest::ZoomIn:
        case WindowRequest::ZoomOut:
            if (requests_)
                requests_(request == WindowRequest::ZoomIn ? UserRequest::ZoomIn
                                                           : UserRequest::ZoomOut);
            break;
        case WindowRequest::ToggleAtlas:
            if (requests_)
                requests_(UserRequest::ToggleAtlas);
            break;
        case WindowRequest::Quit:
            quit();
            break;
        }
    });
    return window;
}

// Queued, so the handler runs after the event that asked for it, a key press or a signal, has
// finished being delivered, not inside it.
void QtPlatform::quit() {
    QMetaObject::invokeMethod(
        quitContext_.get(),
        [this] {
            // Not quit(): that first asks every top-level widget to close,
            // and the web page, a top-level widget inside the window, may
            // refuse. The loop ends and aboutToQuit terminates the app.
            if (quitHandler_)
                quitHandler_();
            else
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

// The colour format is ignored; any depth format other than the 16-bit one yields no view at all.
std::unique_ptr<RenderView> QtPlatform::createRenderView(Rect bounds, ColorFormat,
                                                         unsigned depthFormat) {
    // The widget's surface format carries RGBA8 and a 16-bit depth buffer.
    if (depthFormat != kDepthComponent16)
        return nullptr;
    return std::make_unique<QtRenderView>(bounds);
}

std::unique_ptr<TextField> QtPlatform::createTextField(Rect frame) {
    return std::make_unique<QtTextField>(frame);
}

std::unique_ptr<SuggestionSource> QtPlatform::createSuggestionSource() {
    return std::make_unique<QtSuggestionSource>();
}

std::unique_ptr<SuggestionList> QtPlatform::createSuggestionList(Rect frame) {
    return std::make_unique<QtSuggestionList>(frame);
}

std::unique_ptr<BannerView> QtPlatform::createBannerView(Rect frame, const std::string& adsBase) {
    return std::make_unique<QtBannerView>(frame, adsBase);
}

// The panel comes from the resource named interfaceName plus ".ui"; the outlets are filled only
// when loading succeeds and are left untouched otherwise.
std::unique_ptr<WebPanel> QtPlatform::loadWebPanel(const std::string& interfaceName,
                                                   WebPanelOwner& owner, WebView*& webViewOutlet,
                                                   ActivityIndicator*& indicatorOutlet) {
    auto panel = loadQtWebPanel(resourcePath(interfaceName + ".ui"), owner);
    if (panel) {
        webViewOutlet = panel->webView();
        indicatorOutlet = panel->activityIndicator();
    }
    return panel;
}

// Does nothing when the panel has no widget or no QPushButton named "doneButton" among its
// children.
void QtPlatform::pressPanelDone(WebPanel& panel) {
    if (QWidget* root = widgetOf(panel))
        if (auto* done = root->findChild<QPushButton*>("doneButton"))
            done->click();
}

void QtPlatform::showAlert(const std::string& title, const std::string& message,
                           const std::string& button) {
    // window_ may be null, and the box then has no parent. WA_DeleteOnClose deletes the box once
    // closed, which is why alerts_ holds QPointers. The title serves as both window title and main
    // text.
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QString::fromStdString(title));
    box->setText(QString::fromStdString(title));
    box->setInformativeText(QString::fromStdString(message));
    box->addButton(QString::fromStdString(button), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    // A separate window: the screen's scale does not reach it by itself.
    setPointFontSize(box, kAlertFontPoints);
    // Without a window manager nobody gives the keyboard back to the window.
    QObject::connect(box, &QMessageBox::finished, window_, [window = window_] {
        // The window is given focus back only when no other modal widget is still up, so a
        // following alert keeps the keyboard. The window_ context drops this connection if the
        // window is destroyed first.
        if (window && window->isVisible() && !QApplication::activeModalWidget())
            window->activateWindow();
    });
    // open() shows the box window-modal and returns at once; the answer comes later through the
    // event loop.
    box->open();
    alerts_.emplace_back(box);
}

// Drops boxes that were deleted on close or are merely hidden; it is const because alerts_ is
// mutable, so alerts() can clean up too.
void QtPlatform::pruneAlerts() const {
    std::erase_if(alerts_,
                  [](const QPointer<QMessageBox>& b) { return b.isNull() || !b->isVisible(); });
}

std::vector<AlertInfo> QtPlatform::alerts() const {
    pruneAlerts();
    std::vector<AlertInfo> result;
    for (const auto& box : alerts_) {
        AlertInfo info{box->windowTitle().toStdString(), box->informativeText().toStdString(), {}};
        for (auto* b : box->buttons())
            info.buttons.push_back(b->text().toStdString());
        result.push_back(std::move(info));
    }
    return result;
}

// Clicks the first button of the newest visible alert and forgets it at once, without waiting for
// its deletion. It returns false when no alert is left or the alert has no buttons, and that box
// then stays listed.
bool QtPlatform::pressTopAlertButton() {
    pruneAlerts();
    if (alerts_.empty())
        return false;
    QPointer<QMessageBox> box = alerts_.back();
    const auto buttons = box->buttons();
    if (buttons.isEmpty())
        return false;
    buttons.front()->click();
    alerts_.pop_back();
    return true;
}

// With a handler the process lives on and the handler decides. Otherwise stdio buffers are flushed
// by hand, because _Exit skips atexit handlers, static destructors and stream flushing.
void QtPlatform::exitProcess(int status) {
    if (exitHandler_) {
        exitHandler_(status);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace terrabo
