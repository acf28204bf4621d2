#include "backends/qt/widgets/QtWebPanel.h"

#include "backends/qt/view/TapShield.h"

#include "backends/qt/widgets/WebEngineModule.h"
#include "backends/qt/widgets/WebHost.h"
#include "platform/Log.h"

#include <QEvent>
#include <QFile>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QUiLoader>
#include <QVBoxLayout>

namespace terrabo {

namespace {
// The interface file's sizes, which the style sheet holds in points so that
// the bar and its button grow with the screen.
constexpr const char* kBarSizes =
    "\n#toolbar { min-height: 44px; max-height: 44px; }"
    "\n#doneButton { min-width: 64px; max-width: 64px; min-height: 30px; max-height: 30px; }"
    "\n#activityIndicator { min-height: 3px; max-height: 3px; }";

// Keeps the page's zoom at the screen's scale whenever the panel is laid out again.
class FollowScale final : public QObject {
  public:
    FollowScale(QWidget* root, WebEngineView* engine) : QObject(root), engine_(engine) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            engine_->setZoomFactor(pointScale());
        return false;
    }

  private:
    WebEngineView* engine_;
};

} // namespace

QtWebPanel::QtWebPanel(QWidget* root, WebPanelOwner& owner) : WidgetView<WebPanel>(root) {
    setPointStyleSheet(root, root->styleSheet() + QString::fromLatin1(kBarSizes));
    indicator_ = root->findChild<QProgressBar*>("activityIndicator");
    if (auto* done = root->findChild<QPushButton*>("doneButton"))
        QObject::connect(done, &QPushButton::clicked, root, [&owner] {
            shieldNextTaps();
            owner.doneAction();
        });
    // The file holds a placeholder: the web engine is made only when a panel opens.
    QWidget* placeholder = root->findChild<QWidget*>("myWebView");
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    engine_ = createWebEngineView(page, [this, &owner] {
        loaded_ = true;
        owner.webViewDidFinishLoad();
    });
    if (!engine_) {
        delete page;
        return;
    }
    engine_->setZoomFactor(pointScale());
    followScale_ = new FollowScale(root, engine_.get());
    root->installEventFilter(followScale_);
    pageLayout->addWidget(engine_->widget());
    QWidget* area = placeholder && placeholder->layout() ? placeholder : root;
    host_ = new WebHost(page, area);
    if (area->layout())
        area->layout()->addWidget(host_);
    else
        host_->setGeometry(area->rect());
}

QtWebPanel::~QtWebPanel() {
    // The page reports its loads to this panel and its owner: it goes with
    // them, even where the panel's widgets stay a while in their window.
    delete followScale_.data();
    delete host_.data();
}

void QtWebPanel::loadRequest(const std::string& url) {
    url_ = url;
    if (engine_)
        engine_->load(url);
}

void QtWebPanel::stopAnimating() {
    animating_ = false;
    if (indicator_) {
        // A stopped indicator shows nothing.
        indicator_->setRange(0, 1);
        indicator_->setValue(0);
        indicator_->hide();
    }
}

std::unique_ptr<WebPanel> loadQtWebPanel(const std::string& path, WebPanelOwner& owner) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        logLine("interface file %s could not be opened", path.c_str());
        return nullptr;
    }
    QUiLoader loader;
    QWidget* root = loader.load(&file);
    if (!root) {
        logLine("interface file %s could not be loaded: %s", path.c_str(),
                loader.errorString().toStdString().c_str());
        return nullptr;
    }
    return std::make_unique<QtWebPanel>(root, owner);
}

} // namespace terrabo
