#include "system/qt/QtWebPanel.h"

#include "platform/Log.h"
#include "system/qt/WebEngineModule.h"

#include <QEvent>
#include <QFile>
#include <QLayout>
#include <QOpenGLWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QWindow>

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

// The web engine composes its pages with GL. Inside the app window that
// would make the window compose all its widgets with GL at every frame of
// the globe; the page gets a window of its own instead, embedded where the
// interface file puts it, as the GL view is. Its container is a child of the
// app window itself, kept over this placeholder: only there does it stack
// above the other native windows.
class WebHost final : public QWidget {
public:
    // page: a top-level widget holding the web engine view; the host owns it.
    WebHost(QWidget* page, QWidget* parent) : QWidget(parent), page_(page) {
        // The web engine asks for GL composing only once it shows a page,
        // and Qt then makes the page's window anew, under the container's
        // feet. A GL widget from the start makes it right the first time.
        auto* gl = new QOpenGLWidget(page);
        gl->setGeometry(0, 0, 1, 1);
        gl->lower();
        page->winId();
        container_ = QWidget::createWindowContainer(page->windowHandle());
        container_->setProperty(kHostedWidgetProperty, QVariant::fromValue<QObject*>(page));
        // Shown inside the container; the widgets need telling as well.
        page->show();
    }
    ~WebHost() override {
        // The container would take the page's window with it, leaving the
        // page without one: the page goes first, taking its window along.
        if (page_) {
            if (QWindow* window = page_->windowHandle())
                window->setParent(nullptr);
            delete page_.data();
        }
        delete container_.data();
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Hide:
            if (container_)
                container_->hide();
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }

private:
    void place() {
        if (!container_ || !isVisible())
            return;
        QWidget* top = window();
        if (container_->parentWidget() != top)
            container_->setParent(top);
        container_->setGeometry(QRect(mapTo(top, QPoint(0, 0)), size()));
        container_->show();
        container_->raise();
    }

    QPointer<QWidget> page_;
    QPointer<QWidget> container_;
};
} // namespace

QtWebPanel::QtWebPanel(QWidget* root, WebPanelOwner& owner) : WidgetView<WebPanel>(root) {
    setPointStyleSheet(root, root->styleSheet() + QString::fromLatin1(kBarSizes));
    indicator_ = root->findChild<QProgressBar*>("activityIndicator");
    if (auto* done = root->findChild<QPushButton*>("doneButton"))
        QObject::connect(done, &QPushButton::clicked, root, [&owner] { owner.doneAction(); });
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
    root->installEventFilter(new FollowScale(root, engine_.get()));
    pageLayout->addWidget(engine_->widget());
    QWidget* area = placeholder && placeholder->layout() ? placeholder : root;
    if (area->layout())
        area->layout()->addWidget(new WebHost(page, area));
    else
        (new WebHost(page, area))->setGeometry(area->rect());
}

QtWebPanel::~QtWebPanel() = default;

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
