// The web engine's side of the web panel, built as a module of its own.
#include "backends/qt/widgets/WebEngineModule.h"

#include <QUrl>
#include <QWebEngineView>

namespace terrabo {
namespace {

// Wraps a QWebEngineView made under `parent`; the Qt parent, not this object, deletes that widget,
// so view_ is a plain pointer.
class EngineView final : public WebEngineView {
  public:
    EngineView(QWidget* parent, std::function<void()> finished)
        : view_(new QWebEngineView(parent)) {
        // The view is the connection's context, so the callback goes away with the view. The
        // success flag is ignored: `finished` runs after failed loads too.
        QObject::connect(view_, &QWebEngineView::loadFinished, view_,
                         [finished = std::move(finished)](bool) {
                             if (finished)
                                 finished();
                         });
    }
    QWidget* widget() override { return view_; }
    void load(const std::string& url) override { view_->load(QUrl(QString::fromStdString(url))); }
    void setZoomFactor(double factor) override { view_->setZoomFactor(factor); }

  private:
    QWebEngineView* view_;
};

} // namespace
} // namespace terrabo

// extern "C" keeps the symbol unmangled, so it matches the name kWebEngineModuleEntry resolves.
extern "C" Q_DECL_EXPORT terrabo::WebEngineView*
terrabo_create_web_engine_view(QWidget* parent, std::function<void()> finished) {
    return new terrabo::EngineView(parent, std::move(finished));
}
